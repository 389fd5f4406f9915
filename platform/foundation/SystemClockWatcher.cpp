#include "platform/foundation/SystemClockWatcher.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SystemNotifications.h"

namespace platform {

namespace {

Logger& watcherLog()
{
    static Logger log("studio.quorvale.Nulva", "app");
    return log;
}

void postOnMain(const Lifetime::Watch& watcher, const char* name)
{
    RunLoop::main().post([watcher, name] {
        if (watcher)
            NotificationCenter::defaultCenter().post(name);
    });
}

} // namespace

SystemClockWatcher::SystemClockWatcher(std::filesystem::path zoneFolder)
    : m_zoneFolder(std::move(zoneFolder))
{
    const int clockFd = armClockTimer();
    int inotifyFd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (inotifyFd >= 0
        && ::inotify_add_watch(inotifyFd, m_zoneFolder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE) < 0) {
        ::close(inotifyFd);
        inotifyFd = -1;
    }
    if (clockFd < 0 && inotifyFd < 0) {
        watcherLog().error("clock and time-zone changes cannot be watched");
        return;
    }
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_thread = std::thread([this, clockFd, inotifyFd, wake = m_wakeFd] { run(clockFd, inotifyFd, wake); });
}

SystemClockWatcher::~SystemClockWatcher()
{
    if (m_thread.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(m_wakeFd, &one, sizeof one);
        m_thread.join();
    }
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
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

void SystemClockWatcher::run(int clockFd, int inotifyFd, int wakeFd)
{
    // Named for whoever lists the threads (top -H, a crash report).
    ::pthread_setname_np(::pthread_self(), "clock-watch");
    const Lifetime::Watch watcher = m_lifetime.watch();
    for (;;) {
        pollfd fds[3] = {{wakeFd, POLLIN, 0}, {clockFd, POLLIN, 0}, {inotifyFd, POLLIN, 0}};
        if (::poll(fds, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[0].revents)
            break;
        if (clockFd >= 0 && fds[1].revents) {
            std::uint64_t expirations = 0;
            if (::read(clockFd, &expirations, sizeof expirations) < 0 && errno == ECANCELED) {
                ::close(clockFd);
                clockFd = armClockTimer();
                postOnMain(watcher, calendarDayChangedNotification);
            }
        }
        if (inotifyFd >= 0 && fds[2].revents) {
            alignas(inotify_event) char buffer[4096];
            bool zoneChanged = false;
            for (;;) {
                const ssize_t n = ::read(inotifyFd, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                for (ssize_t at = 0; at < n;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                    if (event->len > 0) {
                        const std::string name(event->name);
                        if (name == "localtime" || name == "timezone")
                            zoneChanged = true;
                    }
                    at += ssize_t(sizeof(inotify_event) + event->len);
                }
            }
            if (zoneChanged)
                postOnMain(watcher, systemTimeZoneDidChangeNotification);
        }
    }
    if (clockFd >= 0)
        ::close(clockFd);
    if (inotifyFd >= 0)
        ::close(inotifyFd);
}

} // namespace platform
