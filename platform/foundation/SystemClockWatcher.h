#pragma once

#include <filesystem>

#include "platform/foundation/Lifetime.h"
#include "platform/foundation/RunLoop.h"

namespace platform {

// Tells the application when the wall clock was set (the calendar day may have changed)
// and when the system time zone changed, by posting calendarDayChangedNotification and
// systemTimeZoneDidChangeNotification on the main run loop's notification centre.
// Clock changes come from a CLOCK_REALTIME timerfd cancelled on set; zone changes from
// inotify on the folder holding "localtime" and "timezone" (/etc by default). Both are
// watched by the main run loop: no thread waits for them. Build it on the main thread.
class SystemClockWatcher {
public:
    explicit SystemClockWatcher(std::filesystem::path zoneFolder = "/etc");
    ~SystemClockWatcher();

    SystemClockWatcher(const SystemClockWatcher&) = delete;
    SystemClockWatcher& operator=(const SystemClockWatcher&) = delete;

    // False when neither source could be opened (logged once).
    bool isWatching() const { return m_clockFd >= 0 || m_inotifyFd >= 0; }

private:
    void watchClock();
    void watchZone();
    void clockSet();
    void zoneFolderChanged();
    static int armClockTimer();

    std::filesystem::path m_zoneFolder;
    int m_clockFd = -1;
    int m_inotifyFd = -1;
    TimerToken m_clockWatch;
    TimerToken m_zoneWatch;
    Lifetime m_lifetime;
};

} // namespace platform
