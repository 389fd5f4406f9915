#include "platform/session/LoopBus.h"

#include <cstdint>
#include <cstring>
#include <ctime>
#include <limits>

#include <poll.h>

#include <systemd/sd-bus.h>

namespace platform {

namespace {

// Output the socket did not take at once is tried again this soon; the loop only watches for
// input.
constexpr double writeRetrySeconds = 0.02;

std::uint64_t monotonicMicroseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000u;
}

int onReply(sd_bus_message* reply, void* userdata, sd_bus_error*)
{
    const auto& answer = *static_cast<const LoopBus::Answer*>(userdata);
    if (const sd_bus_error* error = sd_bus_message_get_error(reply))
        answer(nullptr, error);
    else
        answer(reply, nullptr);
    return 0;
}

void deleteAnswer(void* userdata)
{
    delete static_cast<LoopBus::Answer*>(userdata);
}

} // namespace

std::unique_ptr<LoopBus> LoopBus::open(Kind kind, std::string& error)
{
    sd_bus* bus = nullptr;
    // Connecting to a local socket does not wait; the greeting is exchanged as the loop turns.
    const int r = kind == Kind::system ? sd_bus_open_system(&bus) : sd_bus_open_user(&bus);
    if (r < 0) {
        error = std::strerror(-r);
        return nullptr;
    }
    std::unique_ptr<LoopBus> loopBus(new LoopBus(bus));
    loopBus->pump();
    return loopBus;
}

LoopBus::LoopBus(sd_bus* bus)
    : m_bus(bus)
{
}

LoopBus::~LoopBus()
{
    m_lifetime.end();
    m_readable.cancel();
    m_timeout.cancel();
    // Never flushed: the peer may not be reading.
    sd_bus_close_unref(m_bus);
}

bool LoopBus::isOpen() const
{
    return sd_bus_is_open(m_bus) > 0;
}

bool LoopBus::call(sd_bus_message* message, double timeoutSeconds, Answer answer)
{
    auto* held = new Answer(std::move(answer));
    sd_bus_slot* slot = nullptr;
    const auto microseconds = static_cast<std::uint64_t>(timeoutSeconds * 1e6);
    if (sd_bus_call_async(m_bus, &slot, message, &onReply, held, microseconds) < 0) {
        delete held;
        return false;
    }
    // The bus keeps the slot until the answer has run, or until it is closed.
    sd_bus_slot_set_destroy_callback(slot, &deleteAnswer);
    sd_bus_slot_set_floating(slot, 1);
    sd_bus_slot_unref(slot);
    rearm();
    return true;
}

bool LoopBus::match(const char* sender, const char* path, const char* interface, const char* member,
                    SignalHandler handler, void* userdata)
{
    const int r = sd_bus_match_signal_async(m_bus, nullptr, sender, path, interface, member, handler, nullptr, userdata);
    rearm();
    return r >= 0;
}

void LoopBus::pump()
{
    // A callback that queues a call pumps too: the round under way takes it.
    if (m_pumping)
        return;
    m_pumping = true;
    const Lifetime::Watch alive = m_lifetime.watch();
    for (;;) {
        const int r = sd_bus_process(m_bus, nullptr);
        // A callback may have ended the owner, and this with it.
        if (!alive)
            return;
        if (r < 0) {
            m_pumping = false;
            // Closed: the pending calls have had their errors; nothing more will come.
            m_readable.cancel();
            m_timeout.cancel();
            return;
        }
        if (r == 0)
            break;
    }
    m_pumping = false;
    watch();
}

// The message went out as far as the socket took it; its timeout is the loop's from now on.
void LoopBus::rearm()
{
    if (!m_pumping)
        watch();
}

void LoopBus::watch()
{
    RunLoop& loop = RunLoop::main();
    const int fd = sd_bus_get_fd(m_bus);
    if (fd < 0)
        return;
    // The old watch goes first: a poller may take two on one descriptor amiss.
    m_readable.cancel();
    m_readable = loop.watchReadable(fd, m_lifetime.whileAlive([this] { pump(); }));

    double seconds = -1;
    std::uint64_t due = 0;
    if (sd_bus_get_timeout(m_bus, &due) >= 0 && due != std::numeric_limits<std::uint64_t>::max()) {
        const std::uint64_t now = monotonicMicroseconds();
        seconds = due > now ? static_cast<double>(due - now) / 1e6 : 0.0;
    }
    const int events = sd_bus_get_events(m_bus);
    if (events >= 0 && (events & POLLOUT) && (seconds < 0 || seconds > writeRetrySeconds))
        seconds = writeRetrySeconds;
    if (seconds >= 0)
        m_timeout = loop.postAfter(seconds, m_lifetime.whileAlive([this] { pump(); }));
    else
        m_timeout.cancel();
}

} // namespace platform
