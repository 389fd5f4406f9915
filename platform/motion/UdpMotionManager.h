#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/foundation/Date.h"
#include "platform/motion/LocalMotionManager.h"

namespace platform {

// Head tracking from opentrack's "UDP over network" output: datagrams of exactly 48 bytes,
// six little-endian doubles x, y, z (cm, unused), yaw, pitch, roll (degrees), on loopback only.
class UdpMotionManager final : public LocalMotionManager {
public:
    static constexpr std::uint16_t defaultPort = 4242;
    static constexpr std::size_t datagramSize = 48;
    static constexpr std::size_t maxQueued = 64;

    enum class Refusal {
        size,
        notFinite,
        outOfRange,
    };

    struct Decoded {
        double yaw;
        double pitch;
        double roll;
        double receivedAt = 0; // uptime
    };

    // Port 0 binds an ephemeral port (tests).
    explicit UdpMotionManager(std::uint16_t port = defaultPort);
    ~UdpMotionManager() override;

    // Decodes one datagram; nullopt with the reason when it is refused.
    static std::optional<Decoded> decode(const std::uint8_t* data, std::size_t size, Refusal* reason = nullptr);

    // The bound port while the reader runs, else 0.
    std::uint16_t boundPort() const { return m_boundPort.load(); }

    struct Counters {
        std::uint64_t received = 0;
        std::uint64_t accepted = 0;
        std::uint64_t refusedSize = 0;
        std::uint64_t refusedNotFinite = 0;
        std::uint64_t refusedRange = 0;
        std::uint64_t dropped = 0;
    };
    Counters counters() const;

private:
    void startInput() override;
    void stopInput() override;

    void startReader();
    void stopReader();
    void readLoop(int socket, int wakeFd);
    void drainQueue();
    void summarise(bool force);

    std::uint16_t m_port;
    std::atomic<std::uint16_t> m_boundPort{0};
    std::thread m_reader;
    int m_wakeFd = -1;
    TimerToken m_retry;
    TimerToken m_summaryTimer;

    mutable std::mutex m_mutex;
    std::deque<Decoded> m_queue;
    bool m_drainPosted = false;
    Counters m_counters;
    Counters m_lastSummary;
};

} // namespace platform
