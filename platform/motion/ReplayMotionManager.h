#pragma once

#include <cstdint>
#include <limits>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "platform/motion/LocalMotionManager.h"

namespace platform {

// Plays a recorded head-motion file once, at the offsets of its rows, each sample stamped with
// its row's time. Rows closer together than batchInterval are played in batches: the loop wakes
// at most once per interval for them (once per stillReadInterval while relaxed and the head
// holds still), on one repeating timer; a longer gap between rows is slept through.
//
// Format (text, one record a line):
//   # nulva-motion 1
//   t,pitch,roll,yaw
//   0.00,-2.5,0.4,1.0
// t: seconds from the start, never decreasing; angles in degrees within ±180, with
// Nulva's signs (pitch falls as the head drops). Blank lines and lines starting with '#'
// are skipped. Gaps between rows and the end of the file are silence.
//
// Only a regular file is played: a pipe or a device could block the main thread or never end.
// Lines are read a bounded chunk per turn of the loop, and a line longer than
// maxLineBytes is a bad row.
class ReplayMotionManager final : public LocalMotionManager {
public:
    // A data row; longer ones are refused by parseRow.
    static constexpr std::size_t maxLineLength = 256;
    // Any line, a comment included; longer is a bad row.
    static constexpr std::size_t maxLineBytes = 4096;
    static constexpr double batchInterval = 0.04;

    // The file is opened when the source starts; one that cannot be played is then an error.
    explicit ReplayMotionManager(std::filesystem::path file);
    ~ReplayMotionManager() override;

    // A manager with file opened and its header checked now, or why it cannot be played.
    static std::variant<std::shared_ptr<ReplayMotionManager>, std::string> open(const std::filesystem::path& file);

    struct Row {
        double t;
        double pitch;
        double roll;
        double yaw;
    };
    // Parses one data row; nullopt when it is not one.
    static std::optional<Row> parseRow(const std::string& line);

    // 0 plays every row on a wake of its own, at its time. Set before the start.
    void setBatchInterval(double seconds) { m_batchInterval = seconds; }

    std::uint64_t rowsPlayed() const { return m_played; }
    // Turns of the loop that played rows or looked for them.
    std::uint64_t wakes() const { return m_wakes; }
    std::uint64_t rowsSkipped() const { return m_skipped; }
    bool finished() const { return m_finished; }

private:
    class LineReader;

    void startInput() override;
    void stopInput() override;
    void relaxedChanged() override;
    // Opens the file and reads its header; why not, when it cannot be played.
    std::optional<std::string> openFile();
    // Plays the rows already due when mayPlay, then waits for the next.
    void scheduleNext(bool mayPlay);
    // Wakes for the row due then: at the next read of a running pace, else when it is due.
    void pace(double due, double now);
    void wake();
    void skipBadRow();
    void fail(const std::string& why);

    std::filesystem::path m_file;
    std::unique_ptr<LineReader> m_reader;
    double m_startUptime = 0;
    double m_lastT = 0;
    double m_batchInterval = batchInterval;
    double m_lastWake = -std::numeric_limits<double>::infinity();
    std::optional<Row> m_pending;
    TimerToken m_timer;
    // The interval of m_timer when it repeats; 0 for a one-shot.
    double m_pace = 0;
    bool m_playing = false;
    std::uint64_t m_wakes = 0;
    std::uint64_t m_played = 0;
    std::uint64_t m_skipped = 0;
    bool m_started = false;
    bool m_warned = false;
    bool m_finished = false;
};

} // namespace platform
