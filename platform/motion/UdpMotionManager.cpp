#include "platform/motion/UdpMotionManager.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/foundation/StringFormat.h"

namespace platform {

namespace {

constexpr double retryAfter = 5.0;
constexpr double summaryInterval = 10.0;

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
    m_summaryTimer = RunLoop::main().scheduleRepeating(summaryInterval, lifetime().whileAlive([this] { summarise(false); }));
}

void UdpMotionManager::stopInput()
{
    m_retry.cancel();
    m_summaryTimer.cancel();
    stopReader();
    summarise(false);
    std::lock_guard lock(m_mutex);
    m_queue.clear();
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

    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    ::getsockname(sock, reinterpret_cast<sockaddr*>(&bound), &length);
    m_boundPort = ntohs(bound.sin_port);
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    log().info(strprintf("udp motion input on 127.0.0.1:%u", unsigned(m_boundPort.load())));
    m_reader = std::thread([this, sock, wake = m_wakeFd] { readLoop(sock, wake); });
}

void UdpMotionManager::stopReader()
{
    if (m_reader.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(m_wakeFd, &one, sizeof one);
        m_reader.join();
    }
    if (m_wakeFd >= 0) {
        ::close(m_wakeFd);
        m_wakeFd = -1;
    }
    m_boundPort = 0;
}

void UdpMotionManager::readLoop(int sock, int wakeFd)
{
    const Lifetime::Watch alive = lifetime().watch();
    std::uint8_t buffer[512];
    for (;;) {
        pollfd fds[2] = {{sock, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[1].revents)
            break;
        for (;;) {
            const ssize_t n = ::recv(sock, buffer, sizeof buffer, MSG_TRUNC);
            if (n < 0)
                break;
            Refusal reason{};
            auto decoded = decode(buffer, std::size_t(n), &reason);
            if (decoded)
                decoded->receivedAt = RunLoop::main().uptime();
            bool post = false;
            {
                std::lock_guard lock(m_mutex);
                ++m_counters.received;
                if (!decoded) {
                    ++(reason == Refusal::size ? m_counters.refusedSize
                            : reason == Refusal::notFinite ? m_counters.refusedNotFinite
                                                           : m_counters.refusedRange);
                    continue;
                }
                ++m_counters.accepted;
                m_queue.push_back(*decoded);
                // A slow main loop gets the newest samples, not a growing backlog.
                while (m_queue.size() > maxQueued) {
                    m_queue.pop_front();
                    ++m_counters.dropped;
                }
                if (!m_drainPosted) {
                    m_drainPosted = true;
                    post = true;
                }
            }
            if (post) {
                RunLoop::main().post(alive.whileAlive([this] { drainQueue(); }));
            }
        }
    }
    ::close(sock);
}

void UdpMotionManager::drainQueue()
{
    std::deque<Decoded> batch;
    {
        std::lock_guard lock(m_mutex);
        batch.swap(m_queue);
        m_drainPosted = false;
    }
    for (const Decoded& d : batch) {
        const Attitude attitude = fromOpentrack(d.yaw, d.pitch, d.roll);
        deliverSample(attitude.pitch, attitude.roll, attitude.yaw, d.receivedAt);
    }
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
    log().info(strprintf("udp motion: received=%llu accepted=%llu refused size=%llu not-finite=%llu range=%llu dropped=%llu",
        (unsigned long long)(now.received - m_lastSummary.received), (unsigned long long)(now.accepted - m_lastSummary.accepted),
        (unsigned long long)(now.refusedSize - m_lastSummary.refusedSize),
        (unsigned long long)(now.refusedNotFinite - m_lastSummary.refusedNotFinite),
        (unsigned long long)(now.refusedRange - m_lastSummary.refusedRange), (unsigned long long)(now.dropped - m_lastSummary.dropped)));
    m_lastSummary = now;
}

} // namespace platform
