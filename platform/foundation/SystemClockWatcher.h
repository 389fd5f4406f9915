#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>

#include "platform/foundation/Lifetime.h"

namespace platform {

// Tells the application when the wall clock was set (the calendar day may have changed)
// and when the system time zone changed, by posting calendarDayChangedNotification and
// systemTimeZoneDidChangeNotification on the main run loop's notification centre.
// Clock changes come from a CLOCK_REALTIME timerfd cancelled on set; zone changes from
// inotify on the folder holding "localtime" and "timezone" (/etc by default).
class SystemClockWatcher {
public:
    explicit SystemClockWatcher(std::filesystem::path zoneFolder = "/etc");
    ~SystemClockWatcher();

    SystemClockWatcher(const SystemClockWatcher&) = delete;
    SystemClockWatcher& operator=(const SystemClockWatcher&) = delete;

    // False when neither source could be opened (logged once).
    bool isWatching() const { return m_thread.joinable(); }

private:
    void run(int clockFd, int inotifyFd, int wakeFd);
    int armClockTimer();

    std::filesystem::path m_zoneFolder;
    std::thread m_thread;
    int m_wakeFd = -1;
    Lifetime m_lifetime;
};

} // namespace platform
