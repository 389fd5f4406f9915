#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <netinet/in.h>

#include "platform/foundation/Date.h"
#include "platform/motion/LocalMotionManager.h"

namespace platform {

// Head tracking from opentrack's "UDP over network" output: datagrams of exactly 48 bytes,
// six little-endian doubles x, y, z (cm, unused), yaw, pitch, roll (degrees), on loopback only.
//
// Read in batches on the main loop: the first datagram after a quiet spell wakes the loop, which
// then reads whatever has arrived every batchInterval (or, while relaxed and the head holds
// still, every stillReadInterval) until a read finds nothing. A read takes up to readsPerCall
// datagrams in one call. Each sample keeps the time the kernel received it.
//
// One tracker at a time: the sender of the first valid datagram owns the input until it has
// sent none for disconnectAfter. The socket is connected to it meanwhile, so that the kernel
// drops every other sender's datagrams before they take room in the socket's buffer.
class UdpMotionManager final : public LocalMotionManager {
public:
    static constexpr std::uint16_t defaultPort = 4242;
    static constexpr std::size_t datagramSize = 48;
    // A batch keeps its newest this many samples; the older ones count as dropped.
    static constexpr std::size_t maxQueued = 64;
    // At most this many datagrams are read in one turn: a flood cannot hold the loop.
    static constexpr std::size_t maxReadPerTurn = 4096;
    static constexpr unsigned readsPerCall = 32;
    static constexpr double batchInterval = 0.04;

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
        // From another sender while one owned the input, read before the kernel dropped them.
        std::uint64_t otherSender = 0;
        // Turns of the loop that read the socket.
        std::uint64_t batches = 0;
    };
    Counters counters() const;

private:
    struct Slots;

    void startInput() override;
    void stopInput() override;
    void inputWentSilent() override;
    void relaxedChanged() override;

    void startReader();
    void stopReader();
    void watchSocket();
    // The first datagram after a quiet spell.
    void readable();
    // (Re)starts the reads at the pace readInterval gives now.
    void scheduleReads();
    void readTick();
    // Reads and delivers what has arrived; false when nothing had.
    bool readBatch();
    void summarise(bool force);
    void takeInput(const sockaddr_in& sender);

    std::uint16_t m_port;
    std::atomic<std::uint16_t> m_boundPort{0};
    int m_socket = -1;
    // Changes with every start and stop of the reader: work of an earlier one finds it changed.
    std::uint64_t m_generation = 0;
    TimerToken m_watch;
    TimerToken m_batchTimer;
    double m_readInterval = batchInterval;
    bool m_inBatch = false;
    std::unique_ptr<Slots> m_slots;
    TimerToken m_retry;
    TimerToken m_summaryTimer;
    std::vector<Decoded> m_batch;
    double m_lastStamp = 0;
    std::optional<sockaddr_in> m_owner;

    // Read by counters() from any thread.
    mutable std::mutex m_mutex;
    Counters m_counters;
    Counters m_lastSummary;
};

} // namespace platform
