/*
 * Turns two kernel descriptors, a timerfd and an inotify watch, into notifications through the
 * main run loop. Each readable watch fires once, so clockSet and zoneFolderChanged read their
 * descriptor, renew the watch and only then post. A descriptor of -1 means that source is off, and
 * the other works without it. The main loop has to be installed before construction.
 */
#include "platform/foundation/SystemClockWatcher.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <sys/inotify.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemNotifications.h"

namespace platform {

namespace {

Logger& watcherLog()
{
    static Logger log("studio.quorvale.Nulva", "app");
    return log;
}

} // namespace

SystemClockWatcher::SystemClockWatcher(std::filesystem::path zoneFolder)
    : m_zoneFolder(std::move(zoneFolder))
{
    m_clockFd = armClockTimer();
    m_inotifyFd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    // A folder that cannot be watched turns off only the zone source; the clock timer stays in
    // use.
    if (m_inotifyFd >= 0
        && ::inotify_add_watch(m_inotifyFd, m_zoneFolder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE) < 0) {
        ::close(m_inotifyFd);
        m_inotifyFd = -1;
    }
    if (m_clockFd < 0 && m_inotifyFd < 0) {
        watcherLog().error("clock and time-zone changes cannot be watched");
        return;
    }
    watchClock();
    watchZone();
}

SystemClockWatcher::~SystemClockWatcher()
{
    m_lifetime.end();
    // Both watches end before the descriptors close, since the system may hand a closed number to
    // another file.
    m_clockWatch.cancel();
    m_zoneWatch.cancel();
    if (m_clockFd >= 0)
        ::close(m_clockFd);
    if (m_inotifyFd >= 0)
        ::close(m_inotifyFd);
}

int SystemClockWatcher::armClockTimer()
{
    const int fd = ::timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC | TFD_NONBLOCK);
    if (fd < 0)
        return -1;
    // A timer that never fires by itself; setting the clock cancels it, which is the signal.
    itimerspec far{};
    far.it_value.tv_sec = LONG_MAX / 2;
    if (::timerfd_settime(fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &far, nullptr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void SystemClockWatcher::watchClock()
{
    if (m_clockFd >= 0)
        m_clockWatch = RunLoop::main().watchReadable(m_clockFd, m_lifetime.whileAlive([this] { clockSet(); }));
}

void SystemClockWatcher::watchZone()
{
    if (m_inotifyFd >= 0)
        m_zoneWatch = RunLoop::main().watchReadable(m_inotifyFd, m_lifetime.whileAlive([this] { zoneFolderChanged(); }));
}

void SystemClockWatcher::clockSet()
{
    std::uint64_t expirations = 0;
    // ECANCELED is how a timerfd armed with TFD_TIMER_CANCEL_ON_SET reports that the clock was
    // set. The timer is replaced by a new one; if that fails, m_clockFd is -1 and watchClock does
    // nothing.
    if (::read(m_clockFd, &expirations, sizeof expirations) < 0 && errno == ECANCELED) {
        ::close(m_clockFd);
        m_clockFd = armClockTimer();
        watchClock();
        NotificationCenter::defaultCenter().post(calendarDayChangedNotification);
        return;
    }
    watchClock();
}

void SystemClockWatcher::zoneFolderChanged()
{
    // Aligned because the events are read in place through a cast pointer.
    alignas(inotify_event) char buffer[4096];
    bool zoneChanged = false;
    for (;;) {
        // The descriptor does not block, so once the queue is empty read fails and ends the loop.
        // Several events drained here lead to a single notification.
        const ssize_t n = ::read(m_inotifyFd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // An event without a name has len 0 and no name bytes to read.
            if (event->len > 0) {
                const std::string name(event->name);
                if (name == "localtime" || name == "timezone")
                    zoneChanged = true;
            }
            // Records vary in size: len covers the name with its padding, so header plus len
            // reaches the next one.
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    watchZone();
    if (zoneChanged)
        NotificationCenter::defaultCenter().post(systemTimeZoneDidChangeNotification);
}

} // namespace platform
