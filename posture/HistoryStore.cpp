/*
 * Keeps today's posture record and the six days before it in memory, backed by one JSON file per
 * day. The dirty flag tells the save timer, saveNow and stop whether today has to be written. A
 * change of day goes through rollOver, which saves the old day and then loads the new one and its
 * predecessors. What a read gives passes through accept, which sets an unreadable file aside, and
 * saveDay holds back a day whose file could not be moved. Longer spans can be read on a worker
 * queue and are put together on the main loop.
 */
#include "posture/HistoryStore.h"

#include <utility>

#include "platform/foundation/SetAside.h"
#include "platform/foundation/StringFormat.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Xdg.h"
#include "posture/DayFile.h"

namespace nulva {

namespace {

constexpr double saveInterval = 60.0;
// The midnight timer fires this long after the start of the new day.
constexpr double midnightDelay = 1.0;
// Files of days before (today - keptDays) are deleted.
constexpr int keptDays = 60;
constexpr int previousDayCount = 6;

// A day key is a file name: nothing that could reach outside the folder.
bool isPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos
        && name.find('\0') == std::string::npos;
}

// Minute keys for a log line: the first few name the place, a hostile file cannot make it long.
std::string keyList(const std::vector<std::string>& keys)
{
    constexpr std::size_t shown = 8;
    std::string text;
    for (std::size_t i = 0; i < keys.size() && i < shown; ++i)
        text += (i == 0 ? "" : ", ") + keys[i];
    // Ten keys give the first eight and then " and 2 more".
    if (keys.size() > shown)
        text += platform::strprintf(" and %zu more", keys.size() - shown);
    return text;
}

} // namespace

// calendar stays engaged after its value is moved out, so !calendar still tells whether one was
// passed. Timers and observers wait for start.
HistoryStore::HistoryStore(std::optional<std::filesystem::path> folder, std::optional<platform::Calendar> calendar,
                           std::shared_ptr<HistoryFileSystem> files)
    : m_files(files ? std::move(files) : std::make_shared<HistoryFileSystem>())
    , m_directory(folder ? std::move(*folder) : defaultFolder())
    , m_calendar(calendar ? std::move(*calendar) : platform::Calendar::current())
    , m_followsSystemCalendar(!calendar)
    , m_log("studio.quorvale.Nulva", "app")
{
    // A folder that cannot be made shows up later as empty days and failed saves.
    m_files->createDirectories(m_directory);
    // Loading may already set an unreadable file aside, which needs the files, folder and calendar
    // initialised above.
    assignToday(loadDayOrEmpty(m_calendar.dayKey(now())));
    assignPreviousDays(loadPreviousDays());
}

// Writes nothing: unsaved changes to today are kept only if stop or saveNow runs first.
HistoryStore::~HistoryStore() = default;

std::filesystem::path HistoryStore::defaultFolder()
{
    return platform::xdg::applicationSupport() / "Nulva" / "History";
}

void HistoryStore::saveNow()
{
    if (!m_isDirty)
        return;
    m_isDirty = false;
    saveDay(m_today.value());
}

void HistoryStore::modifyToday(const std::function<void(DayLog&)>& change)
{
    objectWillChange.send(platform::Unit{});
    m_today.modify(change);
}

void HistoryStore::start()
{
    if (m_isStarted)
        return;
    m_isStarted = true;
    // Old files go at the start too, not only at the next change of day.
    prune();

    // Bound to m_lifetime, so that a tick after the end of the store does not touch it.
    m_saveTimer = platform::RunLoop::main().scheduleRepeatingCoalesced(saveInterval, m_lifetime.whileAlive([this] {
        if (!m_isDirty)
            return;
        m_isDirty = false;
        saveDay(m_today.value());
    }));
    scheduleMidnight();

    auto& center = platform::NotificationCenter::defaultCenter();
    // A new time zone can change the current day just as midnight does, so both notifications take
    // the same path.
    for (const char* name : {calendarDayChangedNotification, systemTimeZoneDidChangeNotification}) {
        m_observers.push_back(
            center.addObserver(name, m_lifetime.whileAlive([this](const platform::Notification&) { handleCalendarChange(); })));
    }
}

// Ends the timers and observers before the last save. With m_isStarted false again, a later start
// sets everything up anew.
void HistoryStore::stop()
{
    m_saveTimer.cancel();
    m_midnightTimer.cancel();
    m_observers.clear();
    m_isStarted = false;
    if (m_isDirty) {
        m_isDirty = false;
        saveDay(m_today.value());
    }
}

void HistoryStore::scheduleMidnight()
{
    m_midnightTimer.cancel();
    const platform::Date current = now();
    // Calendar arithmetic: a DST day is 23 or 25 hours long.
    const platform::Date tomorrow = m_calendar.startOfTomorrow(current);
    // A next day that is not later than now would make the timer fire and set itself again in
    // quick succession.
    if (!(tomorrow > current))
        return;
    // A single shot that sets its successor after each rollover. The watch is captured itself, not
    // wrapped by whileAlive, because it has to be asked a second time after rollOver.
    m_midnightTimer = platform::RunLoop::main().scheduleAt(tomorrow + midnightDelay, [this, alive = m_lifetime.watch()] {
        if (!alive)
            return;
        rollOver(now());
        // A subscriber of the new day may have destroyed the store.
        if (alive)
            scheduleMidnight();
    });
}

void HistoryStore::handleCalendarChange()
{
    // Calendar::current() reads the zone afresh, so no cached zone needs dropping first.
    if (m_followsSystemCalendar)
        m_calendar = platform::Calendar::current();
    rollOver(now());
    // The pending timer was set by the old calendar's midnight, so it is replaced even when the
    // day stayed the same.
    scheduleMidnight();
}

void HistoryStore::rollOver(platform::Date date)
{
    const std::string key = m_calendar.dayKey(date);
    if (key == m_today.value().day)
        return;
    // Saved whether dirty or not, and before m_today is replaced, which holds the changes not yet
    // written.
    saveDay(m_today.value());
    assignToday(loadDayOrEmpty(key));
    // The day just left is now among the previous days and is read back from its file, so the save
    // above has to come first.
    assignPreviousDays(loadPreviousDays());
    m_isDirty = false;
    // Prunes at most once per calendar day, even if the clock moves back and forth between days.
    // An empty m_lastPrune, before the first start, also leads to a prune.
    if (!m_lastPrune || !m_calendar.isSameDay(*m_lastPrune, date))
        prune();
}

void HistoryStore::recordRoutine(RoutineRecord record)
{
    // A run that ends after midnight belongs to the new day.
    rollOver(now());
    modifyToday([&record](DayLog& day) { day.routines.push_back(std::move(record)); });
    // The save below writes the whole day, pending minutes included, so the timer has nothing left
    // to do.
    m_isDirty = false;
    saveDay(m_today.value());
}

bool HistoryStore::clearAll()
{
    std::string failure;
    // A failed removal does not end the loop. failure keeps the last one, which is logged and
    // makes the result false.
    if (const auto names = m_files->list(m_directory)) {
        for (const std::string& name : *names) {
            const platform::FileResult removed = m_files->remove(m_directory / name);
            if (!removed)
                failure = name + ": " + removed.error;
        }
    } else {
        failure = "folder cannot be listed";
    }
    // The user asked for these files to go: a held day may be written over now.
    m_heldDays.clear();

    assignToday(DayLog::empty(m_calendar.dayKey(now())));
    // Read from the folder again, so a day whose file could not be removed shows up as it is on
    // disk.
    assignPreviousDays(loadPreviousDays());
    m_isDirty = false;

    if (!failure.empty()) {
        m_log.error(platform::strprintf("history clear failed: %s", failure.c_str()));
        return false;
    }
    m_log.info("history cleared");
    return true;
}

// Reads on the calling thread. A count of 3 gives the days 2 and 1 before today, then today; a
// count of 1 or less gives today alone.
std::vector<DayLog> HistoryStore::recentDays(int count)
{
    std::vector<DayLog> days;
    const platform::Date current = now();
    for (int k = count - 1; k >= 1; --k)
        days.push_back(pastDay(k, current));
    days.push_back(m_today.value());
    return days;
}

// Lays out the list on the main thread first: a day in memory is copied, any other gets an empty
// placeholder whose index goes into read. With a count of 10 and the six previous days in memory,
// the days 9, 8 and 7 back come from files and read holds 0, 1 and 2.
void HistoryStore::recentDaysInBackground(int count, std::function<void(std::vector<DayLog>)> done)
{
    struct Load {
        std::vector<DayLog> days;
        // Indexes into days of those read from files, with their files and what they gave.
        std::vector<std::size_t> read;
        std::vector<std::filesystem::path> files;
        std::vector<DayRead> results;
    };
    auto load = std::make_shared<Load>();
    const platform::Date current = now();
    for (int k = count - 1; k >= 1; --k) {
        const std::string key = m_calendar.dayKey(m_calendar.addingDays(current, -k));
        if (const DayLog* kept = previousDay(key)) {
            load->days.push_back(*kept);
            continue;
        }
        load->read.push_back(load->days.size());
        load->files.push_back(fileOf(key, ".json"));
        load->days.push_back(DayLog::empty(key));
    }

    auto finish = [this, alive = m_lifetime.watch(), load, generation = m_generation, count,
                   done = std::move(done)]() mutable {
        if (!alive)
            return;
        // The copies and placeholders were chosen for the former set of days, so the whole request
        // starts over with the same count and callback.
        if (generation != m_generation) {
            recentDaysInBackground(count, std::move(done));
            return;
        }
        // results[i] comes from files[i] and belongs to days[read[i]]. accept runs here and not on
        // the worker because it changes the store's state and may move files. When it gives
        // nothing, the empty placeholder stays.
        for (std::size_t i = 0; i < load->results.size(); ++i) {
            DayLog& day = load->days[load->read[i]];
            if (auto log = accept(day.day, std::move(load->results[i])))
                day = std::move(*log);
        }
        // Today is taken now and not at the request, so it includes what was counted during the
        // reading.
        load->days.push_back(m_today.value());
        done(std::move(load->days));
    };
    // With nothing to read, done is still called on a later turn and not from inside this call.
    if (load->files.empty()) {
        platform::RunLoop::main().post(std::move(finish));
        return;
    }
    // The worker uses only files and load, which it shares, so it does not need the store. It
    // hands finish on to the main loop, where alive is checked before the store is touched. The
    // main thread leaves load alone until then, so no lock is needed.
    m_reader.execute([files = m_files, load, finish = std::move(finish)]() mutable {
        for (const std::filesystem::path& file : load->files)
            load->results.push_back(readDay(*files, file));
        platform::RunLoop::main().post(std::move(finish));
    });
}

HistoryStore::DayRead HistoryStore::readDay(HistoryFileSystem& files, const std::filesystem::path& file)
{
    const platform::ReadResult read = files.read(file, DayFile::maxBytes);
    // A missing file is no error: log and error both stay empty, and accept sets nothing aside.
    if (!read.ok) {
        if (read.notFound)
            return {};
        // Another read error, or a file larger than a day can be: it may well hold the day.
        return {std::nullopt, read.tooLarge ? std::string("larger than any day") : read.error, {}};
    }
    std::string error;
    DayFile::Dropped dropped;
    std::optional<DayLog> log = DayFile::decode(read.bytes, &error, &dropped);
    if (!log)
        return {std::nullopt, platform::quotedForLog(error), {}};
    return {std::move(log), std::nullopt, std::move(dropped)};
}

std::optional<DayLog> HistoryStore::loadDay(const std::string& key)
{
    return accept(key, readDay(*m_files, fileOf(key, ".json")));
}

std::optional<DayLog> HistoryStore::accept(const std::string& key, DayRead read)
{
    // The result of setAside is not needed here: a failed move puts the key into m_heldDays, which
    // saveDay checks.
    if (read.error) {
        // Set it aside whole so that the next save cannot replace it.
        setAside(key);
        m_log.error(platform::strprintf("history %s unreadable: %s", key.c_str(), read.error->c_str()));
        return std::nullopt;
    }
    // Neither an error nor a log means that there was no file.
    std::optional<DayLog> log = std::move(read.log);
    if (!log)
        return log;
    const bool report = !m_reportedDays.contains(key);
    const DayFile::Dropped& dropped = read.dropped;
    if (report && dropped.strayMinutes > 0)
        m_log.notice(platform::strprintf("history %s: %zu minute keys that name no minute dropped", key.c_str(),
                                         dropped.strayMinutes));
    if (report && !dropped.impossibleMinutes.empty())
        m_log.error(platform::strprintf("history %s: minutes %s dropped, a negative count or more than 60 seconds",
                                        key.c_str(), keyList(dropped.impossibleMinutes).c_str()));
    const bool namesOtherDay = log->day != key;
    if (namesOtherDay) {
        // Saved under its own "day", it would overwrite another day's file.
        if (report)
            m_log.error(platform::strprintf("history %s names day %s, read as its own", key.c_str(),
                                            platform::quotedForLog(log->day, 40).c_str()));
        log->day = key;
    }
    if (dropped.strayMinutes > 0 || !dropped.impossibleMinutes.empty() || namesOtherDay)
        m_reportedDays.insert(key);
    return log;
}

// The pointer leads into m_previousDays and holds only until assignPreviousDays replaces the list,
// so callers copy the day at once.
const DayLog* HistoryStore::previousDay(const std::string& key) const
{
    for (const DayLog& day : m_previousDays.value()) {
        if (day.day == key)
            return &day;
    }
    return nullptr;
}

DayLog HistoryStore::loadDayOrEmpty(const std::string& key)
{
    if (auto log = loadDay(key))
        return std::move(*log);
    return DayLog::empty(key);
}

void HistoryStore::saveDay(const DayLog& log)
{
    // A day without minutes and routines makes no file, and leaves one that is already there
    // untouched.
    if (log.minutes.empty() && log.routines.empty())
        return;
    if (!isPlainName(log.day)) {
        m_log.error("history save failed: day key is not a file name");
        return;
    }
    if (m_heldDays.count(log.day)) {
        // Whether it is there; its content is not needed.
        const platform::ReadResult existing = m_files->read(fileOf(log.day, ".json"), 0);
        // A file that has gone in the meantime needs no move. Otherwise the move is tried again at
        // each save, and the day is not written until it works, so the unreadable file is not
        // lost.
        const platform::FileResult moved = existing.notFound ? platform::FileResult{} : setAside(log.day);
        if (!moved) {
            m_log.error(platform::strprintf("history save failed: %s cannot be set aside: %s", log.day.c_str(),
                                            moved.error.c_str()));
            return;
        }
        m_heldDays.erase(log.day);
    }

    std::string error;
    const std::optional<std::string> bytes = DayFile::encode(log, &error);
    if (!bytes) {
        m_log.error(platform::strprintf("history save failed: %s", error.c_str()));
        return;
    }
    const platform::FileResult written = m_files->write(fileOf(log.day, ".json"), *bytes);
    if (!written)
        m_log.error(platform::strprintf("history save failed: %s", written.error.c_str()));
}

std::vector<DayLog> HistoryStore::loadPreviousDays()
{
    std::vector<DayLog> days;
    // One time for the whole list: asking again for each day could skip or repeat one around
    // midnight.
    const platform::Date current = now();
    for (int n = previousDayCount; n >= 1; --n)
        days.push_back(pastDay(n, current));
    return days;
}

// Steps by calendar days and not by 24 hours, so a DST change cannot skip or repeat a day. A day
// without a readable file comes back empty, which keeps its place in the list.
DayLog HistoryStore::pastDay(int days, platform::Date current)
{
    return loadDayOrEmpty(m_calendar.dayKey(m_calendar.addingDays(current, -days)));
}

void HistoryStore::prune()
{
    const platform::Date current = now();
    m_lastPrune = current;
    const auto names = m_files->list(m_directory);
    if (!names)
        return;
    // Day keys sort as text in date order. The day exactly 60 days back equals the cutoff and
    // stays; the one before it goes.
    const std::string cutoff = m_calendar.dayKey(m_calendar.addingDays(current, -keptDays));
    for (const std::string& name : *names) {
        const std::filesystem::path entry(name);
        const std::string extension = entry.extension().string();
        if (extension != ".json" && extension != ".corrupt")
            continue;
        // stem drops only the last extension, so a set-aside file still has its stamp after the
        // key. The first ten characters are the key in both kinds of name, and a set-aside file
        // ages with its day.
        const std::string day = entry.stem().string().substr(0, 10);
        // Plain text order: "notes" sorts after every digit and stays.
        if (day < cutoff)
            m_files->remove(m_directory / name);
    }
}

platform::FileResult HistoryStore::setAside(const std::string& key)
{
    // A folder that cannot be listed counts as empty here, and the move is tried all the same.
    std::vector<std::string> names = m_files->list(m_directory).value_or(std::vector<std::string>{});
    const std::string aside = platform::setAside::newName(key, platform::setAside::stamp(m_calendar, now()), names);
    const platform::FileResult moved = m_files->move(fileOf(key, ".json"), m_directory / aside);
    if (!moved) {
        m_heldDays.insert(key);
        return moved;
    }
    // The names were listed before the move, so the new file has to be added for beyondKept to
    // count it.
    names.push_back(aside);
    const auto modified = [this](const std::string& name) { return m_files->modified(m_directory / name); };
    for (const std::string& old : platform::setAside::beyondKept(key, names, aside, modified)) {
        if (m_files->remove(m_directory / old))
            m_log.notice(platform::strprintf("history %s: oldest set-aside file %s removed", key.c_str(), old.c_str()));
    }
    // Tells of the move alone; an older set-aside file that could not be removed does not make it
    // fail.
    return moved;
}

std::filesystem::path HistoryStore::fileOf(const std::string& key, const char* extension) const
{
    return m_directory / (key + extension);
}

void HistoryStore::assignToday(DayLog log)
{
    objectWillChange.send(platform::Unit{});
    m_today = std::move(log);
}

void HistoryStore::assignPreviousDays(std::vector<DayLog> days)
{
    // Makes a background load that is still under way start over when it reaches finish.
    ++m_generation;
    objectWillChange.send(platform::Unit{});
    m_previousDays = std::move(days);
}

platform::Date HistoryStore::now() const
{
    return platform::RunLoop::main().now();
}

} // namespace nulva
