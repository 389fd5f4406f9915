#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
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
// six little-endian doubles x, y, z (cm, unused but bounded), yaw, pitch, roll (degrees), on
// loopback only.
//
// Read in batches on the main loop: the first datagram after a quiet spell wakes the loop, which
// then reads whatever has arrived every batchInterval (or, while relaxed and the head holds
// still, every stillReadInterval) until a read finds nothing. A read takes up to readsPerCall
// datagrams in one call. Each sample keeps the time the kernel received it; a batch delivers
// every sample it read, and the socket's buffer holds what a tracker of up to maxTrackerRate
// sends over twice the longest wait between reads.
//
// One tracker at a time, and only a tracker: a sender's valid datagrams count once they form a
// run (runLength of them within runWindow, each continuing the one before, see continuesRun).
// The first sender with a run owns the input, and its run's samples are delivered with their
// own times. The owner's datagrams are delivered while they keep up a run; when none has for
// disconnectAfter (silence, or datagrams that break every run) the input is free again. The
// socket is connected to the owner meanwhile, so that the kernel drops every other sender's
// datagrams before they take room in the socket's buffer.
class UdpMotionManager final : public LocalMotionManager {
public:
    static constexpr std::uint16_t defaultPort = 4242;
    static constexpr std::size_t datagramSize = 48;
    // At most this many datagrams are read, and delivered, in one turn: a flood cannot hold the
    // loop.
    static constexpr std::size_t maxReadPerTurn = 4096;
    static constexpr unsigned readsPerCall = 32;
    static constexpr double batchInterval = 0.04;
    // Datagrams a second that are read without a loss, in either pace.
    static constexpr double maxTrackerRate = 1000;
    // What the kernel charges a small datagram in a socket's buffer, bookkeeping included, at most.
    static constexpr int kernelBytesPerDatagram = 1024;

    // Centimetres from the tracker's origin: a head further away is not a head.
    static constexpr double maxPosition = 1000;
    static constexpr std::size_t runLength = 5;
    static constexpr double runWindow = 1.0;
    // A plausible head turn between two datagrams: this many degrees, and turnRate a second of
    // the time between them, in each angle.
    static constexpr double turnSlack = 10;
    static constexpr double turnRate = 500;

    enum class Refusal {
        size,
        notFinite,
        outOfRange,
        positionOutOfRange,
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
    // Whether next may follow previous in one sender's run: at most runWindow later, and every
    // angle within a plausible head turn of it (yaw compared modulo 360 degrees).
    static bool continuesRun(const Decoded& previous, const Decoded& next);

    // The bound port while the reader runs, else 0.
    std::uint16_t boundPort() const { return m_boundPort.load(); }

    struct Counters {
        std::uint64_t received = 0;
        std::uint64_t accepted = 0;
        std::uint64_t refusedSize = 0;
        std::uint64_t refusedNotFinite = 0;
        std::uint64_t refusedRange = 0;
        std::uint64_t refusedPosition = 0;
        // Valid, but in no run of runLength: never delivered.
        std::uint64_t outOfRun = 0;
        // Dropped by the kernel for want of room in the socket's buffer.
        std::uint64_t dropped = 0;
        // From another sender while one owned the input, read before the kernel dropped them.
        std::uint64_t otherSender = 0;
        // Turns of the loop that read the socket.
        std::uint64_t batches = 0;
    };
    Counters counters() const;

private:
    struct Slots;

    // One sender's latest valid datagrams, each continuing the one before.
    struct Run {
        sockaddr_in sender{};
        std::optional<Decoded> last;
        // Not yet delivered: fewer than runLength within runWindow.
        std::deque<Decoded> held;
        bool trusted = false;

        // Adds a valid datagram; what the run now lets through goes to out, what it gives up
        // is counted in outOfRun.
        void add(const Decoded& decoded, std::vector<Decoded>& out, std::uint64_t& outOfRun);
        // A refused datagram ends the run.
        void end(std::uint64_t& outOfRun);
    };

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
    // Forgets the owner and every sender's run.
    void forgetSenders();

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
    Run m_ownerRun;
    // While no one owns the input: the latest senders' runs, at most maxCandidates.
    std::vector<Run> m_candidates;
    // The kernel's count of datagrams it dropped on this socket, as last read.
    std::uint32_t m_kernelDrops = 0;

    // Read by counters() from any thread.
    mutable std::mutex m_mutex;
    Counters m_counters;
    Counters m_lastSummary;
};

} // namespace platform
