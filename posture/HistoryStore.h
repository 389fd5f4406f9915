#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/combine/Combine.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Lifetime.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/foundation/WorkerPool.h"
#include "posture/DayFile.h"
#include "posture/DayLog.h"
#include "posture/HistoryFileSystem.h"
#include "posture/RoutineRecord.h"

namespace nulva {

// The posture record of each calendar day, one JSON file per day named after its day key.
// Holds today and the six days before it in memory; writes today when it changed (every
// 60 s), on a change of day, on a recorded routine and on stop; rolls over after local
// midnight and on the system's day and time-zone changes; deletes files older than 60 days.
// Main thread only.
class HistoryStore {
public:
    // Posted to the default notification centre by the platform when the calendar day or
    // the system time zone changes.
    static constexpr const char* calendarDayChangedNotification = platform::calendarDayChangedNotification;
    static constexpr const char* systemTimeZoneDidChangeNotification = platform::systemTimeZoneDidChangeNotification;

    // Without a folder: "Nulva/History" in Application Support. Without a calendar: the
    // user's current one, taken afresh on every time-zone change.
    explicit HistoryStore(std::optional<std::filesystem::path> folder = std::nullopt,
                          std::optional<platform::Calendar> calendar = std::nullopt,
                          std::shared_ptr<HistoryFileSystem> files = nullptr);
    ~HistoryStore();

    // "Nulva/History" in Application Support.
    static std::filesystem::path defaultFolder();

    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    // Sent before every assignment to today or previousDays.
    platform::PassthroughSubject<platform::Unit> objectWillChange;

    const platform::Published<DayLog>& today() const { return m_today; }
    // The six days before today, oldest first; never written back.
    const platform::Published<std::vector<DayLog>>& previousDays() const { return m_previousDays; }
    // The engine's step: changes today in place. Callers mark the store dirty themselves.
    void modifyToday(const std::function<void(DayLog&)>& change);

    bool isDirty() const { return m_isDirty; }
    void setDirty(bool dirty) { m_isDirty = dirty; }

    const std::filesystem::path& directory() const { return m_directory; }
    const platform::Calendar& calendar() const { return m_calendar; }
    bool followsSystemCalendar() const { return m_followsSystemCalendar; }
    std::optional<platform::Date> lastPrune() const { return m_lastPrune; }
    bool isStarted() const { return m_isStarted; }

    void start();
    void stop();
    // Writes today at once when it has unsaved changes, as a stop would; nothing else changes.
    void saveNow();
    // Makes the day of date today, saving the old one first; nothing when it already is.
    void rollOver(platform::Date date);
    // Adds a finished run to the current day and saves it at once.
    void recordRoutine(RoutineRecord record);
    // Deletes every entry of the folder and empties the days in memory. Returns false when the
    // folder could not be listed or an entry could not be deleted.
    bool clearAll();
    // The count - 1 days before today read from disk, then today from memory; oldest first.
    std::vector<DayLog> recentDays(int count);
    // The same without holding up the main loop: the days kept in memory are taken as they
    // are, the older ones read and decoded on a worker thread, and done gets the list on a
    // later turn of the main loop (never after the store is gone). A day change or a clear
    // before the files are read starts the reading again.
    void recentDaysInBackground(int count, std::function<void(std::vector<DayLog>)> done);

private:
    // What reading a day file gave: the day, nothing (no file), or why it is unreadable.
    struct DayRead {
        std::optional<DayLog> log;
        // Why the file is unreadable, as logged.
        std::optional<std::string> error;
        // Minutes the day left out.
        DayFile::Dropped dropped;
    };
    // Reads and decodes one file; touches nothing else, so it may run on any thread.
    static DayRead readDay(HistoryFileSystem& files, const std::filesystem::path& file);
    // A day from its file: nullopt when there is none or it cannot be read (then set aside).
    std::optional<DayLog> loadDay(const std::string& key);
    // The day a read gave for key, setting an unreadable file aside.
    std::optional<DayLog> accept(const std::string& key, DayRead read);
    const DayLog* previousDay(const std::string& key) const;
    DayLog loadDayOrEmpty(const std::string& key);
    void saveDay(const DayLog& log);
    std::vector<DayLog> loadPreviousDays();
    DayLog pastDay(int days, platform::Date now);
    void prune();
    void scheduleMidnight();
    void handleCalendarChange();

    // Moves <key>.json aside to <key>.<stamp>.corrupt, keeping three set-asides of the day
    // (the one just made among them); fails, with the reason, when the file is still in place.
    platform::FileResult setAside(const std::string& key);
    std::filesystem::path fileOf(const std::string& key, const char* extension) const;
    void assignToday(DayLog log);
    void assignPreviousDays(std::vector<DayLog> days);
    platform::Date now() const;

    platform::Published<DayLog> m_today;
    platform::Published<std::vector<DayLog>> m_previousDays;
    std::shared_ptr<HistoryFileSystem> m_files;
    std::filesystem::path m_directory;
    platform::Calendar m_calendar;
    bool m_followsSystemCalendar = false;
    bool m_isDirty = false;
    bool m_isStarted = false;
    platform::TimerToken m_saveTimer;
    platform::TimerToken m_midnightTimer;
    std::vector<platform::ObserverToken> m_observers;
    std::optional<platform::Date> m_lastPrune;
    // Days whose unreadable file could not be set aside: not written until it is.
    std::set<std::string> m_heldDays;
    // Days whose dropped minutes were logged: older days are read again each time the
    // statistics open, and one line per file and run says it all.
    std::set<std::string> m_reportedDays;
    // Counts the replacements of the previous days (a new day, a clear).
    std::uint64_t m_generation = 0;
    platform::SerialQueue m_reader;
    platform::Logger m_log;
    platform::Lifetime m_lifetime;
};

} // namespace nulva
