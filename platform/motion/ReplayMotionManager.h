#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/motion/LocalMotionManager.h"

namespace platform {

// Plays a recorded head-motion file once, at the offsets of its rows.
//
// Format (text, one record a line):
//   # nulva-motion 1
//   t,pitch,roll,yaw
//   0.00,-2.5,0.4,1.0
// t: seconds from the start, never decreasing; angles in degrees within ±180, with
// Nulva's signs (pitch falls as the head drops). Blank lines and lines starting with '#'
// are skipped. Gaps between rows and the end of the file are silence.
class ReplayMotionManager final : public LocalMotionManager {
public:
    static constexpr std::size_t maxLineLength = 256;

    explicit ReplayMotionManager(std::filesystem::path file);
    ~ReplayMotionManager() override;

    struct Row {
        double t;
        double pitch;
        double roll;
        double yaw;
    };
    // Parses one data row; nullopt when it is not one.
    static std::optional<Row> parseRow(const std::string& line);

    std::uint64_t rowsPlayed() const { return m_played; }
    std::uint64_t rowsSkipped() const { return m_skipped; }
    bool finished() const { return m_finished; }

private:
    void startInput() override;
    void stopInput() override;
    void scheduleNext();
    void fail(const std::string& why);

    std::filesystem::path m_file;
    std::ifstream m_in;
    double m_startUptime = 0;
    double m_lastT = 0;
    std::optional<Row> m_pending;
    TimerToken m_timer;
    std::uint64_t m_played = 0;
    std::uint64_t m_skipped = 0;
    bool m_warned = false;
    bool m_finished = false;
};

} // namespace platform
