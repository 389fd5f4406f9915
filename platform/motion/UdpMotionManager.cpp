#include "platform/motion/UdpMotionManager.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <netinet/in.h>
#include <ctime>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/foundation/StringFormat.h"

namespace platform {

namespace {

constexpr double retryAfter = 5.0;
constexpr double summaryInterval = 10.0;

bool sameSender(const sockaddr_in& a, const sockaddr_in& b)
{
    return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

double readLittleEndianDouble(const std::uint8_t* bytes)
{
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | bytes[i];
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

UdpMotionManager::UdpMotionManager(std::uint16_t port)
    : m_port(port)
{
}

UdpMotionManager::~UdpMotionManager()
{
    stopReader();
}

std::optional<UdpMotionManager::Decoded> UdpMotionManager::decode(const std::uint8_t* data, std::size_t size, Refusal* reason)
{
    auto refuse = [reason](Refusal why) -> std::optional<Decoded> {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    if (size != datagramSize)
        return refuse(Refusal::size);
    Decoded decoded{readLittleEndianDouble(data + 24), readLittleEndianDouble(data + 32), readLittleEndianDouble(data + 40), 0};
    for (double angle : {decoded.yaw, decoded.pitch, decoded.roll}) {
        if (!std::isfinite(angle))
            return refuse(Refusal::notFinite);
        if (angle < -180.0 || angle > 180.0)
            return refuse(Refusal::outOfRange);
    }
    return decoded;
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

void UdpMotionManager::stopInput()
{
    m_retry.cancel();
    m_summaryTimer.cancel();
    stopReader();
    summarise(false);
}

void UdpMotionManager::startReader()
{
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
    if (!failure.empty()) {
        log().error(strprintf("udp motion input: %s", failure.c_str()));
        deliverError(failure);
        m_retry = RunLoop::main().postAfter(retryAfter, lifetime().whileAlive([this] { startReader(); }));
        return;
    }
    // The kernel's time of receipt: a batch read later still knows when each datagram came.
    const int on = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);

    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    ::getsockname(sock, reinterpret_cast<sockaddr*>(&bound), &length);
    m_boundPort = ntohs(bound.sin_port);
    m_socket = sock;
    ++m_generation;
    m_lastStamp = 0;
    log().info(strprintf("udp motion input on 127.0.0.1:%u", unsigned(m_boundPort.load())));
    watchSocket();
}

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
    m_owner.reset();
}

void UdpMotionManager::takeInput(const sockaddr_in& sender)
{
    m_owner = sender;
    log().info(strprintf("udp motion input taken by 127.0.0.1:%u", unsigned(ntohs(sender.sin_port))));
    if (::connect(m_socket, reinterpret_cast<const sockaddr*>(&sender), sizeof sender) != 0)
        log().error(strprintf("udp motion input cannot keep other senders out: %s", std::strerror(errno)));
}

void UdpMotionManager::inputWentSilent()
{
    if (!m_owner || m_socket < 0)
        return;
    m_owner.reset();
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
    log().info(strprintf("udp motion input free again after %.0f s of silence", disconnectAfter));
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
    m_batchTimer = RunLoop::main().scheduleRepeating(batchInterval, lifetime().whileAlive([this] {
        const std::uint64_t generation = m_generation;
        if (!readBatch() && m_generation == generation && m_socket >= 0) {
            // Quiet: sleep until the next datagram.
            m_batchTimer.cancel();
            watchSocket();
        }
    }));
}

bool UdpMotionManager::readBatch()
{
    const int socket = m_socket;
    if (socket < 0)
        return false;
    const double uptime = RunLoop::main().uptime();
    timespec realNow{};
    ::clock_gettime(CLOCK_REALTIME, &realNow);

    std::uint8_t buffer[512];
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
    Counters read;
    std::vector<Decoded> batch;
    batch.swap(m_batch);
    batch.clear();
    for (std::size_t n = 0; n < maxReadPerTurn; ++n) {
        iovec io{buffer, sizeof buffer};
        sockaddr_in sender{};
        msghdr message{};
        message.msg_name = &sender;
        message.msg_namelen = sizeof sender;
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t size = ::recvmsg(socket, &message, MSG_TRUNC);
        if (size < 0)
            break;
        ++read.received;
        // Queued before the socket was connected to the owner.
        if (m_owner && !sameSender(*m_owner, sender)) {
            ++read.otherSender;
            continue;
        }
        Refusal reason{};
        auto decoded = decode(buffer, std::size_t(size), &reason);
        if (!decoded) {
            ++(reason == Refusal::size ? read.refusedSize
                    : reason == Refusal::notFinite ? read.refusedNotFinite
                                                   : read.refusedRange);
            continue;
        }
        if (!m_owner)
            takeInput(sender);
        ++read.accepted;
        double age = 0;
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
                timespec stamp;
                std::memcpy(&stamp, CMSG_DATA(c), sizeof stamp);
                age = double(realNow.tv_sec - stamp.tv_sec) + double(realNow.tv_nsec - stamp.tv_nsec) * 1e-9;
            }
        }
        // Never ahead of now, never before the sample before (the wall clock may have been set).
        decoded->receivedAt = std::min(uptime, std::max(m_lastStamp, uptime - std::max(age, 0.0)));
        m_lastStamp = decoded->receivedAt;
        batch.push_back(*decoded);
    }
    if (read.received == 0) {
        m_batch.swap(batch);
        return false;
    }
    // A loop that was held up gets the newest samples, not a backlog.
    if (batch.size() > maxQueued) {
        read.dropped = batch.size() - maxQueued;
        batch.erase(batch.begin(), batch.end() - std::ptrdiff_t(maxQueued));
    }
    {
        std::lock_guard lock(m_mutex);
        m_counters.received += read.received;
        m_counters.accepted += read.accepted;
        m_counters.refusedSize += read.refusedSize;
        m_counters.refusedNotFinite += read.refusedNotFinite;
        m_counters.refusedRange += read.refusedRange;
        m_counters.dropped += read.dropped;
        m_counters.otherSender += read.otherSender;
        m_counters.batches += 1;
    }
    const std::uint64_t generation = m_generation;
    for (const Decoded& d : batch) {
        // A handler that stopped the input ends the batch.
        if (m_generation != generation)
            break;
        const Attitude attitude = fromOpentrack(d.yaw, d.pitch, d.roll);
        deliverSample(attitude.pitch, attitude.roll, attitude.yaw, d.receivedAt);
    }
    // Keeps the buffer for the next batch.
    if (m_batch.empty())
        m_batch.swap(batch);
    return true;
}

void UdpMotionManager::summarise(bool force)
{
    Counters now;
    {
        std::lock_guard lock(m_mutex);
        now = m_counters;
    }
    if (!force && now.received == m_lastSummary.received)
        return;
    log().info(strprintf("udp motion: received=%llu accepted=%llu refused size=%llu not-finite=%llu range=%llu dropped=%llu "
                         "other-sender=%llu",
        (unsigned long long)(now.received - m_lastSummary.received), (unsigned long long)(now.accepted - m_lastSummary.accepted),
        (unsigned long long)(now.refusedSize - m_lastSummary.refusedSize),
        (unsigned long long)(now.refusedNotFinite - m_lastSummary.refusedNotFinite),
        (unsigned long long)(now.refusedRange - m_lastSummary.refusedRange), (unsigned long long)(now.dropped - m_lastSummary.dropped),
        (unsigned long long)(now.otherSender - m_lastSummary.otherSender)));
    m_lastSummary = now;
}

} // namespace platform
