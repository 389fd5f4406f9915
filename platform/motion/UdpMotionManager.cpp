/*
 * Listens for head-tracking datagrams on a loopback UDP socket, settles on one sender and passes
 * its samples on with their times of receipt. Control alternates between a socket watch while
 * nothing arrives and a repeating timer while datagrams come; both lead to readBatch, which
 * decodes, feeds the sender's Run, updates the counters and then delivers. The first run to become
 * trusted makes its sender the owner, until inputWentSilent frees the input. Delivery can stop or
 * restart the reader, so m_generation is compared afterwards before the socket or timers are used
 * again. The counters are shared with other threads under m_mutex.
 */
#include "platform/motion/UdpMotionManager.h"

#include <algorithm>
#include <array>
#include <arpa/inet.h>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <netinet/in.h>
#include <ctime>
#include <linux/sock_diag.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/foundation/StringFormat.h"

namespace platform {

namespace {

constexpr double retryAfter = 5.0;
constexpr double summaryInterval = 10.0;
// Senders whose runs are followed while no one owns the input; the one heard least recently
// makes room.
constexpr std::size_t maxCandidates = 8;

// On loopback several trackers can share one address, so the port has to match too. Both fields
// stay in network order, which is enough for equality.
bool sameSender(const sockaddr_in& a, const sockaddr_in& b)
{
    return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

// Builds the value from the highest byte down, so the result does not depend on the host's byte
// order: 00 00 00 00 00 00 F0 3F gives 0x3FF0000000000000, which is 1.0. The memcpy reinterprets
// the bits without breaking the aliasing rules.
double readLittleEndianDouble(const std::uint8_t* bytes)
{
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | bytes[i];
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Room for a datagram of the right size; a longer one is cut, and refused by its real length.
constexpr std::size_t slotBytes = 64;

} // namespace

// What one recvmmsg call fills: a datagram, its sender and its time of receipt per slot.
struct UdpMotionManager::Slots {
    std::array<mmsghdr, readsPerCall> messages{};
    std::array<iovec, readsPerCall> io{};
    std::array<sockaddr_in, readsPerCall> senders{};
    std::array<std::array<std::uint8_t, slotBytes>, readsPerCall> buffers{};
    // The kernel writes cmsghdr records into these bytes and the CMSG macros read them in place,
    // so the buffer needs that type's alignment.
    struct alignas(cmsghdr) Control {
        char bytes[CMSG_SPACE(sizeof(timespec))];
    };
    std::array<Control, readsPerCall> control{};

    // The kernel writes the lengths back: set them again before each call.
    void prepare()
    {
        for (unsigned i = 0; i < readsPerCall; ++i) {
            io[i] = iovec{buffers[i].data(), slotBytes};
            msghdr& header = messages[i].msg_hdr;
            header.msg_name = &senders[i];
            header.msg_namelen = sizeof senders[i];
            header.msg_iov = &io[i];
            header.msg_iovlen = 1;
            header.msg_control = control[i].bytes;
            header.msg_controllen = sizeof control[i].bytes;
            header.msg_flags = 0;
            messages[i].msg_len = 0;
        }
    }
};

UdpMotionManager::UdpMotionManager(std::uint16_t port)
    : m_port(port)
{
}

UdpMotionManager::~UdpMotionManager()
{
    stopReader();
}

// Checks size, then finiteness, then position, then angles, and reports the first failure. A
// datagram with both a NaN and a far position therefore counts as notFinite. receivedAt is left at
// 0 for readBatch to fill in.
std::optional<UdpMotionManager::Decoded> UdpMotionManager::decode(const std::uint8_t* data, std::size_t size, Refusal* reason)
{
    auto refuse = [reason](Refusal why) -> std::optional<Decoded> {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    if (size != datagramSize)
        return refuse(Refusal::size);
    // This has to come before the range checks: a NaN compares false with every bound and would
    // pass them.
    for (std::size_t offset = 0; offset < datagramSize; offset += 8) {
        if (!std::isfinite(readLittleEndianDouble(data + offset)))
            return refuse(Refusal::notFinite);
    }
    // The first 24 bytes are x, y and z. They are checked for plausibility and then left out of
    // the result.
    for (std::size_t offset = 0; offset < 24; offset += 8) {
        if (std::fabs(readLittleEndianDouble(data + offset)) > maxPosition)
            return refuse(Refusal::positionOutOfRange);
    }
    Decoded decoded{readLittleEndianDouble(data + 24), readLittleEndianDouble(data + 32), readLittleEndianDouble(data + 40), 0};
    for (double angle : {decoded.yaw, decoded.pitch, decoded.roll}) {
        if (angle < -180.0 || angle > 180.0)
            return refuse(Refusal::outOfRange);
    }
    return decoded;
}

bool UdpMotionManager::continuesRun(const Decoded& previous, const Decoded& next)
{
    const double elapsed = next.receivedAt - previous.receivedAt;
    // Two datagrams with the same stamp may follow each other, so zero is allowed. The negated
    // form also turns away a NaN.
    if (!(elapsed >= 0 && elapsed <= runWindow))
        return false;
    // The allowance grows with the gap: 0.02 s apart gives 10 + 500 * 0.02 = 20 degrees. Yaw takes
    // the shorter way round, so 179 to -179 differs by 358, becomes min(358, 2) = 2 and passes.
    // Pitch and roll are compared without wrapping.
    const double turn = turnSlack + turnRate * elapsed;
    const double yaw = std::fmod(std::fabs(next.yaw - previous.yaw), 360.0);
    return std::min(yaw, 360.0 - yaw) <= turn && std::fabs(next.pitch - previous.pitch) <= turn
        && std::fabs(next.roll - previous.roll) <= turn;
}

// Until the run is trusted, datagrams wait in held; the one that completes runLength releases them
// all in order, and later ones go straight to out. A datagram that does not continue the run ends
// it and becomes the first of a new one, so even the owner must then gather a full run again.
void UdpMotionManager::Run::add(const Decoded& decoded, std::vector<Decoded>& out, std::uint64_t& outOfRun)
{
    if (!last || !continuesRun(*last, decoded))
        end(outOfRun);
    last = decoded;
    if (trusted) {
        out.push_back(decoded);
        return;
    }
    held.push_back(decoded);
    // Drops what is too old to count towards the run; the loop stops at the latest at the datagram
    // just added, whose age is 0. Datagrams 0.25 s apart fill the window exactly, the fifth coming
    // 1.0 s after the first, while at 0.3 s the fifth comes after 1.2 s, pushes the first out and
    // leaves four.
    while (decoded.receivedAt - held.front().receivedAt > runWindow) {
        held.pop_front();
        ++outOfRun;
    }
    if (held.size() < runLength)
        return;
    trusted = true;
    out.insert(out.end(), held.begin(), held.end());
    held.clear();
}

// Only the held datagrams are counted, since those of a trusted run were already handed on. The
// sender is kept, so the same Run can start over.
void UdpMotionManager::Run::end(std::uint64_t& outOfRun)
{
    outOfRun += held.size();
    held.clear();
    last.reset();
    trusted = false;
}

UdpMotionManager::Counters UdpMotionManager::counters() const
{
    std::lock_guard lock(m_mutex);
    return m_counters;
}

void UdpMotionManager::startInput()
{
    startReader();
    m_summaryTimer = RunLoop::main().scheduleRepeatingCoalesced(summaryInterval, lifetime().whileAlive([this] { summarise(false); }));
}

// The retry is cancelled first so that it cannot reopen the socket after the stop. The summary
// comes after stopReader, which moves datagrams still held in runs into outOfRun.
void UdpMotionManager::stopInput()
{
    m_retry.cancel();
    m_summaryTimer.cancel();
    stopReader();
    summarise(false);
}

void UdpMotionManager::startReader()
{
    // Non-blocking because readBatch may ask an empty queue for more, and a blocking call would
    // stall the main loop there.
    const int sock = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string failure;
    if (sock < 0) {
        failure = std::strerror(errno);
    } else if (::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        failure = strprintf("cannot listen on 127.0.0.1:%u: %s", unsigned(m_port), std::strerror(errno));
        ::close(sock);
    }
    // m_socket is still -1 here, so the reader counts as stopped. Each failed attempt schedules
    // the next one, until an attempt succeeds or the retry is cancelled.
    if (!failure.empty()) {
        log().error(strprintf("udp motion input: %s", failure.c_str()));
        deliverError(failure);
        m_retry = RunLoop::main().postAfter(retryAfter, lifetime().whileAlive([this] { startReader(); }));
        return;
    }
    // The kernel's time of receipt: a batch read later still knows when each datagram came.
    const int on = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
    // Room for the fastest tracker over the longest wait between reads. The kernel doubles what
    // is asked within its bound (net.core.rmem_max, 208 KiB by default): about 500 datagrams
    // even then, so a late read loses nothing either.
    const int needed = int(maxTrackerRate * stillReadInterval) * kernelBytesPerDatagram;
    ::setsockopt(sock, SOL_SOCKET, SO_RCVBUF, &needed, sizeof needed);
    // Linux reports the doubled size, so a request granted in full reads back as twice needed. The
    // message appears only when the bound cut the buffer below needed itself.
    int granted = 0;
    socklen_t grantedLength = sizeof granted;
    if (::getsockopt(sock, SOL_SOCKET, SO_RCVBUF, &granted, &grantedLength) == 0 && granted < needed)
        log().info(strprintf("udp motion input: the socket holds %d bytes, less than a quarter second of a %.0f Hz tracker",
            granted, maxTrackerRate));

    // With m_port 0 the kernel chose the port, and this is where it becomes known. inputWentSilent
    // relies on m_boundPort to bind the same one again.
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    ::getsockname(sock, reinterpret_cast<sockaddr*>(&bound), &length);
    m_boundPort = ntohs(bound.sin_port);
    m_socket = sock;
    if (!m_slots)
        m_slots = std::make_unique<Slots>();
    // A new socket starts its drop count at zero, so the figure kept from the one before must not
    // be subtracted from it.
    ++m_generation;
    m_lastStamp = 0;
    m_kernelDrops = 0;
    log().info(strprintf("udp motion input on 127.0.0.1:%u", unsigned(m_boundPort.load())));
    watchSocket();
}

// Also runs when no socket is open, as when the destructor follows a stop. The watch is cancelled
// before the close, because the system may give the descriptor's number to something else
// afterwards. Changing m_generation tells a readBatch further up the stack to deliver no more of
// its batch.
void UdpMotionManager::stopReader()
{
    m_watch.cancel();
    m_batchTimer.cancel();
    if (m_socket >= 0) {
        ::close(m_socket);
        m_socket = -1;
    }
    ++m_generation;
    m_batch.clear();
    m_boundPort = 0;
    forgetSenders();
}

// Leaves the socket's connection alone: stopReader closes the socket, and inputWentSilent
// disconnects it. The losses are summed locally so that the lock is taken once.
void UdpMotionManager::forgetSenders()
{
    std::uint64_t outOfRun = 0;
    m_owner.reset();
    m_ownerRun.end(outOfRun);
    for (Run& run : m_candidates)
        run.end(outOfRun);
    m_candidates.clear();
    std::lock_guard lock(m_mutex);
    m_counters.outOfRun += outOfRun;
}

// Connecting a UDP socket sends nothing; it sets the peer whose datagrams the kernel lets in. If
// it fails the sender still owns the input, and the comparison in readBatch alone turns the others
// away.
void UdpMotionManager::takeInput(const sockaddr_in& sender)
{
    m_owner = sender;
    log().info(strprintf("udp motion input taken by 127.0.0.1:%u", unsigned(ntohs(sender.sin_port))));
    if (::connect(m_socket, reinterpret_cast<const sockaddr*>(&sender), sizeof sender) != 0)
        log().error(strprintf("udp motion input cannot keep other senders out: %s", std::strerror(errno)));
}

// Does nothing without an owner, as the socket is then not connected to anyone. Otherwise it
// forgets the runs and disconnects, so that any sender can compete for the input again.
void UdpMotionManager::inputWentSilent()
{
    if (!m_owner || m_socket < 0)
        return;
    forgetSenders();
    sockaddr unspecified{};
    unspecified.sa_family = AF_UNSPEC;
    ::connect(m_socket, &unspecified, sizeof unspecified);
    // A socket bound to an ephemeral port loses it on disconnecting: bind it again.
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    std::string failure;
    if (::getsockname(m_socket, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
        failure = std::strerror(errno);
    } else if (bound.sin_port == 0) {
        bound.sin_family = AF_INET;
        // m_boundPort still holds the old port, since stopReader, which clears it, runs only if
        // this bind fails. After such a failure a manager made with port 0 may come back on a
        // different port.
        bound.sin_port = htons(m_boundPort.load());
        bound.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(m_socket, reinterpret_cast<const sockaddr*>(&bound), sizeof bound) != 0)
            failure = std::strerror(errno);
    }
    if (!failure.empty()) {
        log().error(strprintf("udp motion input lost its port: %s", failure.c_str()));
        stopReader();
        m_retry = RunLoop::main().postAfter(retryAfter, lifetime().whileAlive([this] { startReader(); }));
        return;
    }
    log().info(strprintf("udp motion input free again after %.0f s without a run of %zu", disconnectAfter, runLength));
}

void UdpMotionManager::watchSocket()
{
    m_watch = RunLoop::main().watchReadable(m_socket, lifetime().whileAlive([this] { readable(); }));
}

void UdpMotionManager::readable()
{
    const std::uint64_t generation = m_generation;
    const bool read = readBatch();
    // The handlers may have stopped or restarted the input.
    if (m_generation != generation || m_socket < 0)
        return;
    if (!read) {
        // Woken for nothing: watch again.
        watchSocket();
        return;
    }
    scheduleReads();
}

// Replaces any running timer. The interval is remembered so that readTick and relaxedChanged can
// tell when the pace has to change.
void UdpMotionManager::scheduleReads()
{
    m_readInterval = readInterval(batchInterval);
    m_batchTimer = RunLoop::main().scheduleRepeating(m_readInterval, lifetime().whileAlive([this] { readTick(); }));
}

void UdpMotionManager::readTick()
{
    const std::uint64_t generation = m_generation;
    const bool read = readBatch();
    if (m_generation != generation || m_socket < 0)
        return;
    if (!read) {
        // Quiet: sleep until the next datagram.
        m_batchTimer.cancel();
        watchSocket();
        return;
    }
    // The head came to rest, or moved again.
    if (readInterval(batchInterval) != m_readInterval)
        scheduleReads();
}

// When the socket is being watched there is no timer to adjust: the next datagram wakes the loop
// whatever the pace.
void UdpMotionManager::relaxedChanged()
{
    // Within a batch the read after it decides; a wait between reads is cut short now.
    if (!m_inBatch && m_batchTimer.isActive() && readInterval(batchInterval) != m_readInterval)
        scheduleReads();
}

// Works in three steps: empty the queue into a local batch, publish the counts, deliver. The
// counts go first and the lock is released before delivery, so a handler may call counters() and
// finds this batch included.
bool UdpMotionManager::readBatch()
{
    const int socket = m_socket;
    if (socket < 0)
        return false;

    Counters read;
    std::vector<Decoded> batch;
    // Delivery walks this local vector. stopReader clears m_batch, and a handler that stops the
    // input would otherwise empty the vector during the walk.
    batch.swap(m_batch);
    batch.clear();
    // The clocks once per batch, after the first datagram: every stamp is older.
    bool haveClocks = false;
    double uptime = 0;
    timespec realNow{};
    Slots& slots = *m_slots;
    // At 32 datagrams a call this allows 128 calls a turn. Whatever is left in the queue waits for
    // the next tick.
    while (read.received < maxReadPerTurn) {
        slots.prepare();
        const int count = ::recvmmsg(socket, slots.messages.data(), readsPerCall, MSG_TRUNC, nullptr);
        if (count <= 0)
            break;
        if (!haveClocks) {
            haveClocks = true;
            uptime = RunLoop::main().uptime();
            ::clock_gettime(CLOCK_REALTIME, &realNow);
        }
        for (int i = 0; i < count; ++i) {
            ++read.received;
            msghdr& message = slots.messages[std::size_t(i)].msg_hdr;
            const sockaddr_in& sender = slots.senders[std::size_t(i)];
            // Without a stamp from the kernel the age stays 0, and the datagram counts as received
            // now.
            double age = 0;
            for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
                if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
                    timespec stamp;
                    std::memcpy(&stamp, CMSG_DATA(c), sizeof stamp);
                    // Seconds and nanoseconds are subtracted apart, as integers, to keep the
                    // precision. A stamp of 99.990 s read at 100.010 s gives 1 - 0.98 = 0.02 s.
                    age = double(realNow.tv_sec - stamp.tv_sec) + double(realNow.tv_nsec - stamp.tv_nsec) * 1e-9;
                }
            }
            // Queued before the socket was connected to the owner.
            if (m_owner && !sameSender(*m_owner, sender)) {
                ++read.otherSender;
                continue;
            }
            Run* run = m_owner ? &m_ownerRun : nullptr;
            if (!run) {
                auto found = std::find_if(m_candidates.begin(), m_candidates.end(),
                                          [&](const Run& r) { return sameSender(r.sender, sender); });
                if (found == m_candidates.end()) {
                    if (m_candidates.size() >= maxCandidates) {
                        // The senders keep their order of last hearing: the first was heard least recently.
                        m_candidates.front().end(read.outOfRun);
                        m_candidates.erase(m_candidates.begin());
                    }
                    m_candidates.push_back(Run{sender, std::nullopt, {}, false});
                    found = m_candidates.end() - 1;
                } else {
                    // Moves the sender to the back and keeps the order of the rest: hearing A in
                    // A, B, C leaves B, C, A.
                    std::rotate(found, found + 1, m_candidates.end());
                    found = m_candidates.end() - 1;
                }
                run = &*found;
            }
            Refusal reason{};
            auto decoded = decode(slots.buffers[std::size_t(i)].data(), slots.messages[std::size_t(i)].msg_len, &reason);
            if (!decoded) {
                ++(reason == Refusal::size            ? read.refusedSize
                        : reason == Refusal::notFinite ? read.refusedNotFinite
                        : reason == Refusal::outOfRange ? read.refusedRange
                                                        : read.refusedPosition);
                // A refused datagram also ends the owner's run, so its samples stop until it has
                // built a new one.
                run->end(read.outOfRun);
                continue;
            }
            // Counts every valid datagram, including those that later end up in outOfRun.
            ++read.accepted;
            // Never ahead of now, never before the sample before (the wall clock may have been set).
            decoded->receivedAt = std::min(uptime, std::max(m_lastStamp, uptime - std::max(age, 0.0)));
            // With uptime 50.0 and an age of 0.02 the stamp is 49.98, or 49.99 if that was the
            // last one. A negative age, from a wall clock set back, is taken as 0 and gives 50.0.
            // The last stamp is shared by all senders.
            m_lastStamp = decoded->receivedAt;
            run->add(*decoded, batch, read.outOfRun);
            if (!m_owner && run->trusted) {
                // run points into m_candidates, so the run is moved out before the vector is
                // cleared. From here on, the rest of this read is checked against the new owner.
                Run taker = std::move(*run);
                for (Run& other : m_candidates) {
                    if (&other != run)
                        other.end(read.outOfRun);
                }
                m_candidates.clear();
                m_ownerRun = std::move(taker);
                takeInput(sender);
            }
        }
        // Fewer than asked for: the queue is empty, no need to ask again.
        if (unsigned(count) < readsPerCall)
            break;
    }
    if (read.received == 0) {
        m_batch.swap(batch);
        return false;
    }
    // What the kernel dropped for want of room, counted since the socket was made.
    std::array<std::uint32_t, SK_MEMINFO_VARS> memory{};
    socklen_t memoryLength = sizeof memory;
    if (::getsockopt(socket, SOL_SOCKET, SO_MEMINFO, memory.data(), &memoryLength) == 0
        && memoryLength > SK_MEMINFO_DROPS * sizeof memory[0] && memory[SK_MEMINFO_DROPS] > m_kernelDrops) {
        // The kernel's figure is a running total: 7 at the last read and 12 now means 5 new drops.
        read.dropped = memory[SK_MEMINFO_DROPS] - m_kernelDrops;
        m_kernelDrops = memory[SK_MEMINFO_DROPS];
    }
    {
        std::lock_guard lock(m_mutex);
        m_counters.received += read.received;
        m_counters.accepted += read.accepted;
        m_counters.refusedSize += read.refusedSize;
        m_counters.refusedNotFinite += read.refusedNotFinite;
        m_counters.refusedRange += read.refusedRange;
        m_counters.refusedPosition += read.refusedPosition;
        m_counters.outOfRun += read.outOfRun;
        m_counters.dropped += read.dropped;
        m_counters.otherSender += read.otherSender;
        m_counters.batches += 1;
    }
    // The wall clock of receipt, from the same reading as the uptime.
    const Date now = batch.empty() ? Date() : RunLoop::main().now();
    const std::uint64_t generation = m_generation;
    m_inBatch = true;
    for (const Decoded& d : batch) {
        // A handler that stopped the input ends the batch.
        if (m_generation != generation)
            break;
        // The sample's date goes back from now by its age: received at uptime 49.98 and read at
        // 50.0, it is dated 0.02 s before now.
        const Attitude attitude = fromOpentrack(d.yaw, d.pitch, d.roll);
        deliverSample(attitude.pitch, attitude.roll, attitude.yaw, d.receivedAt, now - (uptime - d.receivedAt));
    }
    m_inBatch = false;
    // Keeps the buffer for the next batch.
    if (m_batch.empty())
        m_batch.swap(batch);
    // True even if every datagram was refused or held back, so the timer keeps running as long as
    // anything arrives.
    return true;
}

// Logs what was added since the last summary, not totals: 1200 received then and 2200 now prints
// 1000. The counters are copied under the lock and formatted after it is released.
void UdpMotionManager::summarise(bool force)
{
    Counters now;
    {
        std::lock_guard lock(m_mutex);
        now = m_counters;
    }
    // A quiet interval leaves m_lastSummary as it was, so other counts that changed meanwhile
    // appear in the next line written.
    if (!force && now.received == m_lastSummary.received)
        return;
    log().info(strprintf("udp motion: received=%llu accepted=%llu refused size=%llu not-finite=%llu range=%llu "
                         "position=%llu out-of-run=%llu dropped=%llu other-sender=%llu",
        (unsigned long long)(now.received - m_lastSummary.received), (unsigned long long)(now.accepted - m_lastSummary.accepted),
        (unsigned long long)(now.refusedSize - m_lastSummary.refusedSize),
        (unsigned long long)(now.refusedNotFinite - m_lastSummary.refusedNotFinite),
        (unsigned long long)(now.refusedRange - m_lastSummary.refusedRange),
        (unsigned long long)(now.refusedPosition - m_lastSummary.refusedPosition),
        (unsigned long long)(now.outOfRun - m_lastSummary.outOfRun), (unsigned long long)(now.dropped - m_lastSummary.dropped),
        (unsigned long long)(now.otherSender - m_lastSummary.otherSender)));
    m_lastSummary = now;
}

} // namespace platform
