/*
 * Checks how daily posture history is kept, on real files in a temporary folder and under a
 * virtual clock that starts at 10:00 on 2026-12-08 in Berlin. A typical test writes day files,
 * builds a store that reads them at once, adds seconds to today, and then lets a timer, a stop or
 * a day change write the file back. The results are read from the store's memory, the folder and
 * the captured log, which together show what was kept, set aside or dropped. A replaceable file
 * layer makes single operations fail, and tests that need timers or notices must start the store
 * first.
 */
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Calendar.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SetAside.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "posture/DayFile.h"
#include "posture/HistoryStore.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitUntil.h"

namespace nulva {
namespace {

namespace fs = std::filesystem;
using platform::Calendar;
using platform::Date;

// Fails chosen operations; everything else reaches the real files.
class FaultyFiles : public HistoryFileSystem {
public:
    // Names are compared without their folder. A test keeps its own pointer to this object and
    // changes the faults while the store is using it.
    std::set<std::string> unreadable;
    std::set<std::string> undeletable;
    bool moveFails = false;
    bool listFails = false;
    bool writeFails = false;

    platform::ReadResult read(const fs::path& file, std::size_t limit) override
    {
        // The text given here is what the log line ends with, as in "history 2026-12-08
        // unreadable: Input/output error".
        if (unreadable.count(file.filename().string()))
            return platform::ReadResult{false, false, "Input/output error", {}};
        return HistoryFileSystem::read(file, limit);
    }
    platform::FileResult move(const fs::path& from, const fs::path& to) override
    {
        if (moveFails)
            return platform::FileResult{false, "Input/output error"};
        return HistoryFileSystem::move(from, to);
    }
    platform::FileResult remove(const fs::path& entry) override
    {
        if (undeletable.count(entry.filename().string()))
            return platform::FileResult{false, "Operation not permitted"};
        return HistoryFileSystem::remove(entry);
    }
    std::optional<std::vector<std::string>> list(const fs::path& folder) override
    {
        if (listFails)
            return std::nullopt;
        return HistoryFileSystem::list(folder);
    }
    platform::FileResult write(const fs::path& file, std::string_view bytes) override
    {
        if (writeFails)
            return platform::FileResult{false, "No space left on device"};
        return HistoryFileSystem::write(file, bytes);
    }
};

// A day file with one bucket of upright seconds at 10:00.
std::string dayFile(const std::string& day, int upright)
{
    // The key counts minutes from midnight: 10 * 60 = 600. The virtual clock also starts at 10:00,
    // so a second added by track() lands in this same bucket, and a file with 5 upright seconds
    // becomes one with 6.
    return R"({"day":")" + day + R"(","minutes":{"600":{"upright":)" + std::to_string(upright)
        + R"(}},"routines":[],"slouchEpisodes":1})";
}

// The order of the members matters. TZ is set before the calendar is made, and the constructor
// reads the calendar to set the loop's clock, so berlin must stay declared above loop. Stores are
// locals of the tests and are destroyed before these members.
class HistoryStoreTest : public testing::Test {
protected:
    HistoryStoreTest()
        : loop(berlin.date(2026, 12, 8, 10, 0, 0))
    {
    }

    nulva::test::ScopedEnv zone{"TZ", "Europe/Berlin"};
    Calendar berlin = Calendar::withTimeZone("Europe/Berlin");
    platform::VirtualRunLoop loop;
    platform::CapturingLogSink log;
    nulva::test::TempFolder dir;

    // The store gets an explicit calendar and so does not follow the system's zone; tests of that
    // build a HistoryStore themselves. Called without keeping the result, this builds and destroys
    // a store in one statement, which is enough to read the days and set damaged files aside.
    std::unique_ptr<HistoryStore> makeStore(std::shared_ptr<HistoryFileSystem> files = nullptr)
    {
        return std::make_unique<HistoryStore>(dir.path(), berlin, std::move(files));
    }

    void write(const std::string& name, const std::string& text)
    {
        // The temporary stream is closed at the end of the statement, so the bytes are in the file
        // before the next line runs. An existing file is replaced, but a missing folder is not
        // created: tests that write into a subfolder make it first.
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    std::string read(const std::string& name) const
    {
        // A file that cannot be opened gives an empty string, not an error, so a test that must
        // tell missing from empty asks exists().
        std::ifstream in(dir / name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool exists(const std::string& name) const { return fs::exists(dir / name); }
    // The day's files set aside, oldest first.
    std::vector<std::string> setAsides(const std::string& day) const
    {
        // The set's own order is not the age order: '-' sorts before '.', so a name ending in
        // "100100-2.corrupt" would come before "100100.corrupt", and a plain "2026-12-08.corrupt"
        // would come last. The order the tests rely on comes from existing().
        const auto names = entries();
        return platform::setAside::existing(day, std::vector<std::string>(names.begin(), names.end()));
    }
    // What the day's newest set-aside holds.
    std::string setAside(const std::string& day) const
    {
        const auto names = setAsides(day);
        return names.empty() ? std::string("(none)") : read(names.back());
    }
    // Lists one level only, with folders counted by their own name. The result is a copy, so
    // callers can delete entries while walking through it.
    std::set<std::string> entries() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            names.insert(entry.path().filename().string());
        return names;
    }
    // Decodes the text directly and not through a store, so looking at a file cannot set it aside
    // or add a line to the log.
    std::optional<DayLog> readDay(const std::string& day) const { return DayFile::decode(read(day + ".json")); }

    // The engine's step: one upright second in the current minute.
    void track(HistoryStore& store, double dropSum = 0)
    {
        // The minute is worked out in the store's calendar and not in berlin, so the key stays
        // right for a store that follows the system's zone.
        const std::string key = DayLog::minuteKey(store.calendar(), loop.now());
        store.modifyToday([&](DayLog& day) {
            day.minutes[key].upright += 1;
            day.minutes[key].dropSum += dropSum;
        });
        // Changing the day is not enough to get it written: the save timer and stop() go by this
        // flag.
        store.setDirty(true);
    }
    std::int64_t upright(const DayLog& day) const { return day.totals().upright; }
    // -1 when the day's file is missing or unreadable.
    std::int64_t savedUpright(const std::string& day) const
    {
        const auto saved = readDay(day);
        return saved ? upright(*saved) : -1;
    }
    std::vector<std::string> days(const std::vector<DayLog>& logs) const
    {
        std::vector<std::string> keys;
        for (const auto& day : logs)
            keys.push_back(day.day);
        return keys;
    }
};

// The six days come oldest first, with a day for each date whether it has a file or not: index 4
// is 2026-12-06 with its 7 seconds, index 5 is 2026-12-07, which has no file and counts 0. The
// file from January stays because pruning waits for start().
TEST_F(HistoryStoreTest, ConstructionReadsTodayAndTheSixDaysBeforeAndStartsNothing)
{
    write("2026-12-08.json", dayFile("2026-12-08", 5));
    write("2026-12-06.json", dayFile("2026-12-06", 7));
    write("2026-01-01.json", dayFile("2026-01-01", 1));

    const auto store = makeStore();
    EXPECT_EQ(store->today()->day, "2026-12-08");
    EXPECT_EQ(upright(*store->today()), 5);
    ASSERT_EQ(days(*store->previousDays()),
              (std::vector<std::string>{"2026-12-02", "2026-12-03", "2026-12-04", "2026-12-05", "2026-12-06", "2026-12-07"}));
    EXPECT_EQ(upright(store->previousDays()->at(4)), 7);
    EXPECT_EQ(upright(store->previousDays()->at(5)), 0);
    EXPECT_EQ(loop.activeTimers(), 0u);
    EXPECT_FALSE(store->lastPrune());
    EXPECT_TRUE(exists("2026-01-01.json"));
    EXPECT_FALSE(store->isDirty());
}

// The folder is created while the store is built. Only a store made without a calendar follows the
// system; makeStore() passes one, even though it names the same zone.
TEST_F(HistoryStoreTest, TheDefaultStoreLivesInApplicationSupportAndFollowsTheSystemZone)
{
    nulva::test::ScopedEnv data("XDG_DATA_HOME", dir.path().string());
    HistoryStore store;
    EXPECT_EQ(store.directory(), dir / "Nulva" / "History");
    EXPECT_TRUE(fs::is_directory(store.directory()));
    EXPECT_TRUE(store.followsSystemCalendar());
    EXPECT_EQ(store.calendar().timeZoneId(), "Europe/Berlin");
    EXPECT_FALSE(makeStore()->followsSystemCalendar());
}

TEST_F(HistoryStoreTest, TheSaveTimerWritesEverySixtySecondsOnlyWhenDirty)
{
    const auto store = makeStore();
    store->start();
    track(*store);
    loop.advance(59);
    EXPECT_FALSE(exists("2026-12-08.json"));
    loop.advance(1);
    ASSERT_TRUE(readDay("2026-12-08"));
    EXPECT_EQ(savedUpright("2026-12-08"), 1);
    EXPECT_FALSE(store->isDirty());

    // With the file gone, the next tick shows whether a clean store writes: if it did, the file
    // would be back.
    fs::remove(dir / "2026-12-08.json");
    loop.advance(60);
    EXPECT_FALSE(exists("2026-12-08.json"));
    // Memory still holds the first second, so the file now counts 2, although this one falls in
    // the minute of 10:02 and the first in that of 10:00.
    track(*store);
    loop.advance(60);
    EXPECT_EQ(savedUpright("2026-12-08"), 2);
}

// A day without minutes and without routines counts as empty when it is saved, whatever its
// episodes say. Neither the timer nor stop() leaves a file, so the next store starts from 0.
TEST_F(HistoryStoreTest, ADayWithOnlyEpisodesIsNeverWritten)
{
    {
        const auto store = makeStore();
        store->start();
        store->modifyToday([](DayLog& day) { day.slouchEpisodes = 3; });
        store->setDirty(true);
        loop.advance(60);
        store->stop();
    }
    EXPECT_TRUE(entries().empty());
    EXPECT_EQ(makeStore()->today()->slouchEpisodes, 0);
}

TEST_F(HistoryStoreTest, AnUndecodableFileIsSetAsideAndTheDayStartsAfresh)
{
    // Valid JSON, but without "slouchEpisodes": a missing field makes the whole day undecodable,
    // and the log names that field.
    const std::string broken = R"({"day":"2026-12-08","minutes":{},"routines":[]})";
    write("2026-12-08.json", broken);

    const auto store = makeStore();
    EXPECT_EQ(*store->today(), DayLog::empty("2026-12-08"));
    // The stamp in the name is the store's local time when it set the file aside, here 10:00:00 on
    // 2026-12-08.
    EXPECT_EQ(setAsides("2026-12-08"), std::vector<std::string>{"2026-12-08.20261208T100000.corrupt"});
    EXPECT_EQ(setAside("2026-12-08"), broken);
    EXPECT_FALSE(exists("2026-12-08.json"));
    ASSERT_EQ(log.count("history 2026-12-08 unreadable: \"slouchEpisodes: missing\""), 1u);
    EXPECT_EQ(log.entries().back().level, platform::LogLevel::error);
    EXPECT_EQ(log.entries().back().category, "app");

    // Setting the file aside freed its name, so the new day can be saved there without touching
    // the copy.
    track(*store);
    store->stop();
    EXPECT_EQ(savedUpright("2026-12-08"), 1);
    EXPECT_EQ(setAside("2026-12-08"), broken);
}

// A day damaged twice keeps both copies, each under its own name that the 60-day prune still
// knows; past three the oldest goes, logged. A set-aside of earlier versions counts as oldest.
TEST_F(HistoryStoreTest, EachSetAsideKeepsItsOwnNameAndTheNewestThreeStay)
{
    write("2026-12-08.corrupt", "from an earlier version");
    // The four rounds run at 10:00:00, 10:01:00, 10:01:00.2 and 10:02:00.2. The third falls in the
    // same second as the second and gets "-2" so as not to replace it. It is also the fourth copy,
    // so the unstamped one goes; the fourth round then pushes out the copy of 10:00:00.
    for (int i = 0; i < 4; ++i) {
        write("2026-12-08.json", "damaged " + std::to_string(i));
        makeStore();
        loop.advance(i == 1 ? 0.2 : 60);
    }
    const std::vector<std::string> kept = setAsides("2026-12-08");
    EXPECT_EQ(kept, (std::vector<std::string>{"2026-12-08.20261208T100100.corrupt", "2026-12-08.20261208T100100-2.corrupt",
                                              "2026-12-08.20261208T100200.corrupt"}));
    std::vector<std::string> contents;
    for (const std::string& name : kept)
        contents.push_back(read(name));
    EXPECT_EQ(contents, (std::vector<std::string>{"damaged 1", "damaged 2", "damaged 3"}));
    EXPECT_EQ(log.count("history 2026-12-08: oldest set-aside file 2026-12-08.corrupt removed"), 1u);
    EXPECT_EQ(log.count("history 2026-12-08: oldest set-aside file 2026-12-08.20261208T100000.corrupt removed"), 1u);

    // Sixty days on, the prune takes them with the day.
    loop.advance(61 * 86400.0);
    // Pruning is part of start(), so building the store alone would leave them. The clock is now
    // on 2027-02-07, which puts 2026-12-08 61 days back, one more than is kept.
    makeStore()->start();
    EXPECT_TRUE(setAsides("2026-12-08").empty());
}

// A stray key must not cost the day: it is dropped as the file is read, logged once, and the
// next save writes the day without it.
TEST_F(HistoryStoreTest, KeysThatNameNoMinuteAreDroppedAndTheDayKept)
{
    // "05", "005" and "+5" beside "5" made minute 5 hold 240 s.
    write("2026-12-08.json", R"({"day":"2026-12-08","slouchEpisodes":2,"routines":[],"minutes":{)"
                             R"("600":{"upright":30},"5":{"upright":60},"05":{"upright":60},"005":{"upright":60},)"
                             R"("+5":{"upright":60},"1440":{"upright":9},"-5":{"upright":9},)"
                             R"("abc":"not even a bucket","9999999999999999999999":{"upright":9}}})");
    // Seven keys go: "05", "005", "+5", "1440", "-5", "abc" and the one too large for a number.
    // The last minute of a day is 1439, so 1440 is already outside. "abc" does not even hold a
    // bucket, yet it costs only itself. Left are "600" with 30 and "5" with 60, together 90.
    const auto store = makeStore();
    EXPECT_EQ(upright(*store->today()), 90);
    EXPECT_EQ(store->today()->slouchEpisodes, 2);
    EXPECT_EQ(store->today()->minutes.size(), 2u);
    EXPECT_TRUE(setAsides("2026-12-08").empty());
    EXPECT_EQ(log.count("history 2026-12-08: 7 minute keys that name no minute dropped"), 1u);

    // It is still 10:00, so the second goes into bucket 600: the file keeps two buckets and its
    // total rises from 90 to 91.
    track(*store);
    store->stop();
    const auto saved = readDay("2026-12-08");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->minutes.size(), 2u);
    EXPECT_EQ(upright(*saved), 91);
}

// A minute holds at most 60 seconds: a bucket with more, or a negative count, is dropped alone,
// named once, never counted, and gone from today's file after the next save. Older days are read
// again each time the statistics open: what a file lost is logged once per run.
TEST_F(HistoryStoreTest, ImpossibleMinutesAreDroppedAloneAndEachFileIsReportedOncePerRun)
{
    write("2026-12-08.json", R"({"day":"2026-12-08","slouchEpisodes":2,"routines":[],"minutes":{)"
                             R"("600":{"upright":30},"545":{"upright":100000},"546":{"drifting":-5}}})");
    write("2026-11-20.json", R"({"day":"2026-11-19","slouchEpisodes":0,"routines":[],"minutes":{)"
                             R"("600":{"upright":5},"601":{"upright":40,"slouching":21},"05":{}}})");
    // In the November file, minute 601 has no single count over 60; it is dropped for the sum, 40
    // + 21 = 61. Today's file loses 545 and 546 but is not set aside, and keeps its 2 episodes.
    const auto store = makeStore();
    EXPECT_EQ(store->today()->minutes.size(), 1u);
    EXPECT_EQ(upright(*store->today()), 30);
    EXPECT_EQ(store->today()->slouchEpisodes, 2);
    EXPECT_TRUE(setAsides("2026-12-08").empty());

    // Each round reads the November file once on the worker and once directly, four reads in all,
    // and still each of its log lines below may appear just once.
    for (int round = 0; round < 2; ++round) {
        std::optional<std::vector<DayLog>> month;
        store->recentDaysInBackground(30, [&](std::vector<DayLog> days) { month = std::move(days); });
        ASSERT_TRUE(test::waitUntil(loop, [&] { return month.has_value(); }));
        // Thirty days ending on 2026-12-08 begin on 2026-11-09, so index 11 is 2026-11-20. Only
        // the 5 upright seconds of minute 600 are left.
        EXPECT_EQ((*month)[11].totals(), (MinuteBucket{5, 0, 0, 0, 0})) << "statistics never see the bucket";
        EXPECT_EQ(store->recentDays(30), *month);
    }
    EXPECT_EQ(log.count("history 2026-12-08: minutes 545, 546 dropped, a negative count or more than 60 seconds"), 1u);
    EXPECT_EQ(log.count("history 2026-11-20: minutes 601 dropped, a negative count or more than 60 seconds"), 1u);
    EXPECT_EQ(log.count("history 2026-11-20: 1 minute keys that name no minute dropped"), 1u);
    EXPECT_EQ(log.count("history 2026-11-20 names day \"2026-11-19\", read as its own"), 1u);
    EXPECT_TRUE(setAsides("2026-11-20").empty());

    track(*store);
    store->stop();
    const auto saved = readDay("2026-12-08");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->minutes.size(), 1u);
    EXPECT_EQ(saved->minutes.at("600").upright, 31);
}

// A file larger than any day can be (a million made-up keys took a gigabyte to read) is set
// aside whole without being parsed; one of many stray keys within the limit reads with the
// strays dropped as they come.
TEST_F(HistoryStoreTest, AFileLargerThanADayIsSetAsideUnreadAndStraysCostNoMemory)
{
    // The opening is a good day with 7 seconds, so today being empty below shows that the size
    // alone decided. The million entries of 33 to 38 bytes make about 38 MB.
    std::string huge = R"({"day":"2026-12-08","slouchEpisodes":0,"routines":[],"minutes":{"600":{"upright":7})";
    for (int i = 0; i < 1'000'000; ++i)
        huge += ",\"k" + std::to_string(i) + "\":{\"upright\":1,\"dropSum\":1.5}";
    huge += "}}";
    // If the limit were ever raised above this size, the test would no longer test anything; this
    // line makes that visible.
    ASSERT_GT(huge.size(), DayFile::maxBytes);
    write("2026-12-08.json", huge);
    std::string stray = R"({"day":"2026-12-07","slouchEpisodes":0,"routines":[],"minutes":{"600":{"upright":7})";
    // Each entry adds 7 bytes and the loop stops once fewer than 100 are left, so with the closing
    // braces the text ends at least 92 bytes under the limit. The same key is repeated throughout.
    while (stray.size() < DayFile::maxBytes - 100)
        stray += ",\"k\":{}";
    stray += "}}";
    write("2026-12-07.json", stray);

    const auto store = makeStore();
    EXPECT_EQ(*store->today(), DayLog::empty("2026-12-08"));
    EXPECT_EQ(setAside("2026-12-08"), huge) << "set aside byte for byte";
    EXPECT_EQ(log.count("history 2026-12-08 unreadable: larger than any day"), 1u);
    ASSERT_EQ(store->previousDays()->size(), 6u);
    // The file full of strays belongs to 2026-12-07, the last of the previous days. It reads as
    // its one good bucket and stays in place.
    EXPECT_EQ(upright(store->previousDays()->back()), 7);
    EXPECT_TRUE(exists("2026-12-07.json"));

    track(*store);
    store->stop();
    EXPECT_EQ(savedUpright("2026-12-08"), 1);
}

// Saved under its own "day", such a file would replace another day's file at every step.
TEST_F(HistoryStoreTest, AFileNamingAnotherDayIsReadAsTheDayOfItsName)
{
    write("2026-12-08.json", dayFile("2026-12-01", 5));
    write("2026-12-01.json", dayFile("2026-12-01", 9));
    const std::string firstOfMonth = read("2026-12-01.json");

    const auto store = makeStore();
    EXPECT_EQ(store->today()->day, "2026-12-08");
    EXPECT_EQ(upright(*store->today()), 5);
    EXPECT_TRUE(log.contains("history 2026-12-08 names day \"2026-12-01\", read as its own"));

    // The roll-over is for the same day and must do nothing. Had today kept the name 2026-12-01
    // from the file, it would look like a change of day and be saved over the real file of that
    // date.
    track(*store);
    store->rollOver(loop.now());
    store->stop();
    EXPECT_EQ(read("2026-12-01.json"), firstOfMonth);
    const auto saved = readDay("2026-12-08");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->day, "2026-12-08");
    // The 5 seconds read from the file plus the one just tracked.
    EXPECT_EQ(upright(*saved), 6);
}

TEST_F(HistoryStoreTest, OnlyAMissingFileIsAnEmptyDayOtherReadErrorsSetTheFileAside)
{
    const std::string kept = dayFile("2026-12-08", 30);
    write("2026-12-08.json", kept);
    auto files = std::make_shared<FaultyFiles>();
    files->unreadable = {"2026-12-08.json"};

    const auto store = makeStore(files);
    // The file was unreadable only while the store was being built. Its bytes are whole, so the
    // copy can be compared with what was written.
    files->unreadable.clear();
    EXPECT_EQ(*store->today(), DayLog::empty("2026-12-08"));
    EXPECT_EQ(setAside("2026-12-08"), kept);
    EXPECT_TRUE(log.contains("history 2026-12-08 unreadable: Input/output error"));
    // A missing file is no error.
    EXPECT_EQ(log.messages().size(), 1u);

    track(*store);
    store->stop();
    EXPECT_EQ(savedUpright("2026-12-08"), 1);
    EXPECT_EQ(setAside("2026-12-08"), kept);
}

TEST_F(HistoryStoreTest, AnUnreadableFileThatCannotBeSetAsideIsNotOverwritten)
{
    const std::string kept = dayFile("2026-12-08", 30);
    write("2026-12-08.json", kept);
    auto files = std::make_shared<FaultyFiles>();
    files->unreadable = {"2026-12-08.json"};
    files->moveFails = true;

    const auto store = makeStore(files);
    // The store still counts in memory while it cannot save. It remembers that today's file was
    // neither read nor moved, and gives up the save rather than replace data it has not seen.
    track(*store);
    store->stop();
    EXPECT_EQ(read("2026-12-08.json"), kept);
    EXPECT_TRUE(log.contains("history save failed: 2026-12-08 cannot be set aside: Input/output error"));

    // Once it can be moved, the next save moves it first.
    files->moveFails = false;
    // Marks the day as changed again, since stop() saves only then. The read fault is still set:
    // the retry moves the file without having to read it. The result is 2 because the second from
    // before the refused save was kept in memory.
    track(*store);
    store->stop();
    EXPECT_EQ(setAside("2026-12-08"), kept);
    EXPECT_EQ(savedUpright("2026-12-08"), 2);
}

// The History folder is a file: nothing can be read or saved, and the save says why.
TEST_F(HistoryStoreTest, AHistoryFolderThatIsAFileGivesTheReasonTheSaveFails)
{
    // A path below a plain file fails with "Not a directory". That is not the same as a missing
    // file, so the day counts as unreadable, and moving it aside then fails for the same reason.
    // Building the store must still succeed.
    const fs::path folder = dir / "History";
    std::ofstream(folder) << "a file where the folder should be";
    HistoryStore store(folder, berlin);
    track(store);
    store.stop();
    EXPECT_TRUE(log.contains("history save failed: 2026-12-08 cannot be set aside: Not a directory"))
        << testing::PrintToString(log.messages());
    EXPECT_EQ(nulva::test::readFile(folder), "a file where the folder should be");
}

// A FIFO as today's file hung the start for good (with the bus name already owned); a link to
// /dev/zero filled the memory; 3 MB of nested arrays left 154 MB behind. Whatever stands in
// place of a day file, today or one of the six before, the store is built at once, sets it
// aside with one line, and saves the day afresh.
TEST_F(HistoryStoreTest, HostileDayFilesAreSetAsideWithoutReadingThem)
{
    using Read = nulva::test::HostileFile::Read;
    for (const auto& hostile : nulva::test::hostileFiles()) {
        // Today and the oldest of the six days before are the two ends of what the constructor
        // reads, so a file at either end could hold it up.
        for (const std::string day : {"2026-12-08", "2026-12-02"}) {
            SCOPED_TRACE(nulva::test::describe(hostile) + " as " + day);
            // All rounds share one folder and one log. Both are emptied here, or the counts of one
            // file and one line below would include those of the round before.
            for (const std::string& name : entries())
                fs::remove_all(dir / name);
            log.clear();
            hostile.make(dir / (day + ".json"), DayFile::maxBytes);

            const auto store = makeStore();
            EXPECT_EQ(upright(*store->today()), 0);
            EXPECT_EQ(store->previousDays()->size(), 6u);
            // Some entries read as if no file were there. Such a day is simply empty: nothing is
            // logged and nothing moved, and the save is not tried.
            if (hostile.read == Read::notFound) {
                EXPECT_TRUE(log.messages().empty());
                EXPECT_TRUE(setAsides(day).empty());
                continue;
            }
            ASSERT_EQ(setAsides(day).size(), 1u);
            ASSERT_EQ(log.messages().size(), 1u);
            // rfind with position 0 matches only at the very start, so this asks whether the line
            // begins with the text.
            EXPECT_EQ(log.messages()[0].rfind("history " + day + " unreadable: ", 0), 0u) << log.messages()[0];
            if (hostile.read == Read::tooDeepJson) {
                EXPECT_EQ(log.messages()[0], "history " + day + " unreadable: \"nested deeper than 64\"");
            }
            // The save is for 2026-12-08 in both cases: either today's name was freed by the move,
            // or the damaged file was that of another day.
            track(*store);
            store->stop();
            EXPECT_EQ(savedUpright("2026-12-08"), 1);
        }
    }
}

// The copy just set aside was the one removed when the others were stamped later (the clock or
// the zone set back, or copies stamped in the future): it stays, and the copy written longest
// ago goes.
TEST_F(HistoryStoreTest, TheCopyJustSetAsideStaysWhenTheClockStepsBack)
{
    // File times come from the real clock and not from the virtual one, so the ages of the copies
    // have to be set by hand.
    const auto written = fs::file_time_type::clock::now();
    for (int i = 0; i < 3; ++i) {
        write("2026-12-08.json", "damaged at noon " + std::to_string(i));
        loop.setNow(berlin.date(2026, 12, 8, 12, 0, i));
        makeStore();
        // The stamps rise from 12:00:00 to 12:00:02, so the last name is the copy just made. The
        // three are given write times 3, 2 and 1 hours ago.
        fs::last_write_time(dir / setAsides("2026-12-08").back(), written - std::chrono::hours(3 - i));
    }
    // The next copy is stamped 10:00:00 and comes first by name, though it is the newest by write
    // time. Removing by name would delete it at once; by write time the copy of 12:00:00, three
    // hours old, goes.
    loop.setNow(berlin.date(2026, 12, 8, 10, 0, 0));
    write("2026-12-08.json", "damaged at ten");
    makeStore();

    const auto kept = setAsides("2026-12-08");
    EXPECT_EQ(kept, (std::vector<std::string>{"2026-12-08.20261208T100000.corrupt", "2026-12-08.20261208T120001.corrupt",
                                              "2026-12-08.20261208T120002.corrupt"}));
    EXPECT_EQ(read("2026-12-08.20261208T100000.corrupt"), "damaged at ten");
    EXPECT_EQ(log.count("history 2026-12-08: oldest set-aside file 2026-12-08.20261208T120000.corrupt removed"), 1u);
}

TEST_F(HistoryStoreTest, AFolderInPlaceOfADayFileIsSetAsideWhole)
{
    // The folder must exist before write() can put a file into it. It is moved as a whole, so its
    // content is found again under the new name.
    fs::create_directories(dir / "2026-12-08.json");
    write("2026-12-08.json/inside", "data");

    const auto store = makeStore();
    EXPECT_EQ(*store->today(), DayLog::empty("2026-12-08"));
    ASSERT_EQ(setAsides("2026-12-08").size(), 1u);
    EXPECT_EQ(read(setAsides("2026-12-08").front() + "/inside"), "data");
    track(*store);
    store->stop();
    EXPECT_EQ(savedUpright("2026-12-08"), 1);
}

// Clearing goes beyond the store's own files: notes.txt and a folder with content go as well,
// while the History folder itself stays. The dirty flag is reset too, so that no later save brings
// the deleted day back.
TEST_F(HistoryStoreTest, ClearAllDeletesEveryEntryAndEmptiesTheDays)
{
    write("2026-12-07.json", dayFile("2026-12-07", 4));
    write("2026-12-08.json", dayFile("2026-12-08", 4));
    write("2026-11-01.corrupt", "x");
    write("notes.txt", "x");
    fs::create_directories(dir / "folder");
    write("folder/inside", "x");
    const auto store = makeStore();
    track(*store);

    EXPECT_TRUE(store->clearAll());
    EXPECT_TRUE(entries().empty());
    EXPECT_TRUE(fs::is_directory(dir.path()));
    EXPECT_EQ(*store->today(), DayLog::empty("2026-12-08"));
    // The days are emptied but not removed: each keeps its date and equals the empty day of that
    // name.
    for (const DayLog& day : *store->previousDays())
        EXPECT_EQ(day, DayLog::empty(day.day));
    EXPECT_FALSE(store->isDirty());
    EXPECT_TRUE(log.contains("history cleared"));
}

TEST_F(HistoryStoreTest, ClearAllReportsAFileThatCouldNotBeDeleted)
{
    write("2026-12-07.json", dayFile("2026-12-07", 4));
    write("2026-12-08.json", dayFile("2026-12-08", 4));
    auto files = std::make_shared<FaultyFiles>();
    files->undeletable = {"2026-12-07.json"};
    const auto store = makeStore(files);

    EXPECT_FALSE(store->clearAll());
    EXPECT_FALSE(log.contains("history cleared"));
    EXPECT_TRUE(log.contains("history clear failed: 2026-12-07.json: Operation not permitted"));
    // One failure does not end the clearing: today's file is deleted even though the other one
    // could not be.
    EXPECT_EQ(entries(), (std::set<std::string>{"2026-12-07.json"}));
    // Memory shows what is left on disk.
    EXPECT_EQ(*store->today(), DayLog::empty("2026-12-08"));
    EXPECT_EQ(upright(store->previousDays()->back()), 4);

    files->undeletable.clear();
    // Without a list of names nothing can be deleted, so the call fails as a whole and the file
    // stays.
    files->listFails = true;
    EXPECT_FALSE(store->clearAll());
    EXPECT_TRUE(log.contains("history clear failed: folder cannot be listed"));
    EXPECT_TRUE(exists("2026-12-07.json"));
}

TEST_F(HistoryStoreTest, StartPrunesDayFilesOlderThanSixtyDays)
{
    // 2026-10-09 is exactly 60 days before 2026-12-08 and is kept; 2026-10-08 is 61 days back and
    // goes. The name alone decides, since the content "x" is no day at all. Names that are not a
    // date followed by .json or .corrupt are left alone.
    const std::set<std::string> removed = {"2026-10-08.json", "2026-10-08.corrupt", "2025-12-31.json", "0999-01-01.json"};
    const std::set<std::string> kept = {"2026-10-09.json", "2026-10-09.corrupt", "notes.json", "2026-10-08.txt",
                                        "2026-10-08", "2026-10-08.json.bak", "2026-12-08.json"};
    for (const auto& name : removed)
        write(name, "x");
    // Today's file is read when the store is built, so it needs real content: with "x" it would be
    // set aside and its name would be missing from the result.
    for (const auto& name : kept)
        write(name, name == "2026-12-08.json" ? dayFile("2026-12-08", 1) : "x");

    const auto store = makeStore();
    store->start();
    EXPECT_EQ(entries(), kept);
    EXPECT_EQ(store->lastPrune(), loop.now());
}

TEST_F(HistoryStoreTest, RollOverWithinTheDayDoesNothingNotEvenASave)
{
    const auto store = makeStore();
    track(*store);
    // The last and the first second of the same day: the store compares dates and not times, so
    // neither direction is a change of day.
    store->rollOver(berlin.date(2026, 12, 8, 23, 59, 59));
    store->rollOver(berlin.date(2026, 12, 8, 0, 0, 0));
    EXPECT_TRUE(entries().empty());
    EXPECT_TRUE(store->isDirty());
}

TEST_F(HistoryStoreTest, RollOverToTheNextDaySavesLoadsAndRefreshes)
{
    // The new day may already have a file, for example after the clock was set back. Its 4 seconds
    // must be loaded and not replaced by an empty day.
    write("2026-12-09.json", dayFile("2026-12-09", 4));
    const auto store = makeStore();
    track(*store);
    store->setDirty(false); // saved whether dirty or not

    loop.setNow(berlin.date(2026, 12, 9, 0, 0, 30));
    store->rollOver(loop.now());
    EXPECT_EQ(savedUpright("2026-12-08"), 1);
    EXPECT_EQ(store->today()->day, "2026-12-09");
    EXPECT_EQ(upright(*store->today()), 4);
    EXPECT_EQ(store->previousDays()->back().day, "2026-12-08");
    // The day just closed moves to the end of the previous days with the second it was saved with.
    EXPECT_EQ(upright(store->previousDays()->back()), 1);
    EXPECT_FALSE(store->isDirty());
}

TEST_F(HistoryStoreTest, RollOverPrunesUnlessTheLastPruneFellOnTheNewDay)
{
    const auto store = makeStore();
    store->start(); // prunes on 2026-12-08

    write("2026-01-01.json", "x");
    // The day comes from the argument while the loop's clock stays on 2026-12-08. The last prune
    // fell on the 8th and the new day is the 9th, so the store prunes again.
    store->rollOver(berlin.date(2026, 12, 9, 12, 0, 0));
    EXPECT_FALSE(exists("2026-01-01.json"));

    // The prune ran at "now", still 2026-12-08: back on that day there is no new prune.
    write("2026-01-02.json", "x");
    store->rollOver(loop.now());
    EXPECT_EQ(store->today()->day, "2026-12-08");
    EXPECT_TRUE(exists("2026-01-02.json"));
}

TEST_F(HistoryStoreTest, ObserversHearOfEveryAssignmentBeforeIt)
{
    const auto store = makeStore();
    std::vector<std::string> seen;
    auto subscription = store->objectWillChange.sink([&](platform::Unit) {
        // Reads the store while the notice is being sent, so each entry shows the state before the
        // change. The first shows no bucket yet, the second the old day before it is replaced, and
        // the third the new day already in place, before a further assignment of the same
        // roll-over. Setting the dirty flag sends no notice.
        seen.push_back(store->today()->day + "/" + std::to_string(store->today()->minutes.size()));
    });
    track(*store);
    store->rollOver(berlin.date(2026, 12, 9, 0, 0, 1));
    EXPECT_EQ(seen, (std::vector<std::string>{"2026-12-08/0", "2026-12-08/1", "2026-12-09/0"}));
}

TEST_F(HistoryStoreTest, TheMidnightTimerRollsOverOneSecondAfterMidnight)
{
    loop.setNow(berlin.date(2026, 12, 8, 23, 59, 0));
    const auto store = makeStore();
    store->start();
    track(*store);
    // This reaches 00:00:00 exactly, where the store is still on the old day; the timer is due a
    // second later.
    loop.advance(60);
    EXPECT_EQ(store->today()->day, "2026-12-08");
    loop.advance(1);
    EXPECT_EQ(store->today()->day, "2026-12-09");
    EXPECT_EQ(savedUpright("2026-12-08"), 1);
    // The timer must set itself again each time. From 00:00:01 this leads to the next 00:00:00,
    // and one more second brings the next change.
    loop.advance(86400 - 1);
    EXPECT_EQ(store->today()->day, "2026-12-09");
    loop.advance(1);
    EXPECT_EQ(store->today()->day, "2026-12-10");
}

TEST_F(HistoryStoreTest, TheMidnightTimerCountsCalendarDaysAcrossDaylightSaving)
{
    struct Case {
        int month;
        int day;
        double hours; // length of the day
    };
    // In 2026 Berlin's clocks go back on 25 October and forward on 29 March, which makes days of
    // 90000 and 82800 seconds. A timer of a fixed 86400 seconds would fire at 23:00:01 of the same
    // day in October and an hour late in March.
    for (const Case& c : {Case{10, 25, 25}, Case{3, 29, 23}}) {
        loop.setNow(berlin.date(2026, c.month, c.day - 1, 23, 59, 0));
        const auto store = makeStore();
        store->start();
        // From 23:59:00 this leads to 00:00:01, just after the change into the day of unusual
        // length.
        loop.advance(61);
        const std::string day = store->today()->day;
        loop.advance(c.hours * 3600 - 1);
        EXPECT_EQ(store->today()->day, day) << c.month;
        loop.advance(1);
        EXPECT_NE(store->today()->day, day) << c.month;
        // Checks the test's own numbers: if the length of the day were wrong, the clock would not
        // stand in the first hour.
        EXPECT_EQ(berlin.components(loop.now()).hour, 0);
    }
}

TEST_F(HistoryStoreTest, ATimeZoneChangeBackADayMakesYesterdayTodayAgain)
{
    // 00:30 in Berlin is 23:30 of the day before in UTC.
    loop.setNow(berlin.date(2026, 12, 8, 0, 30, 0));
    write("2026-12-07.json", dayFile("2026-12-07", 7));
    // Built without a calendar, so the store takes its zone from the system and must take it anew
    // when the notice arrives.
    HistoryStore store(dir.path());
    store.start();
    track(store);

    nulva::test::ScopedEnv utc("TZ", "UTC");
    platform::NotificationCenter::defaultCenter().post(HistoryStore::systemTimeZoneDidChangeNotification);
    EXPECT_EQ(store.calendar().timeZoneId(), "UTC");
    EXPECT_EQ(store.today()->day, "2026-12-07");
    EXPECT_EQ(upright(*store.today()), 7);
    // The change of zone is a roll-over like any other, also backwards: the day being left is
    // saved before the earlier one is loaded.
    EXPECT_EQ(savedUpright("2026-12-08"), 1);

    // Re-armed for midnight in UTC, half an hour away.
    loop.advance(30 * 60);
    EXPECT_EQ(store.today()->day, "2026-12-07");
    loop.advance(1);
    EXPECT_EQ(store.today()->day, "2026-12-08");
}

TEST_F(HistoryStoreTest, AnExplicitCalendarIsKeptButTheStoreStillRollsOver)
{
    loop.setNow(berlin.date(2026, 12, 8, 0, 30, 0));
    const auto store = makeStore();
    store->start();
    auto& center = platform::NotificationCenter::defaultCenter();

    nulva::test::ScopedEnv utc("TZ", "UTC");
    center.post(HistoryStore::systemTimeZoneDidChangeNotification);
    // The notice is received but changes nothing: in UTC it would still be 2026-12-07, while in
    // the given calendar it is the 8th.
    EXPECT_EQ(store->calendar().timeZoneId(), "Europe/Berlin");
    EXPECT_EQ(store->today()->day, "2026-12-08");

    // The clock is set back an hour: the day-changed notice takes the store back a day.
    loop.jumpWall(-3600);
    center.post(HistoryStore::calendarDayChangedNotification);
    EXPECT_EQ(store->today()->day, "2026-12-07");
    // The midnight timer has to follow the clock as well: the next midnight is now 30 minutes
    // away, plus the one second.
    loop.advance(30 * 60 + 1);
    EXPECT_EQ(store->today()->day, "2026-12-08");
}

TEST_F(HistoryStoreTest, CalendarNoticesReachOnlyAStartedStore)
{
    const auto store = makeStore();
    auto& center = platform::NotificationCenter::defaultCenter();
    loop.setNow(berlin.date(2026, 12, 9, 12, 0, 0));
    center.post(HistoryStore::calendarDayChangedNotification);
    EXPECT_EQ(store->today()->day, "2026-12-08");

    // Starting does not catch up with the clock by itself: after start() and stop() the store is
    // still on the 8th, although the clock says the 9th. Only the notices or the timer of a
    // running store would move it.
    store->start();
    store->stop();
    center.post(HistoryStore::calendarDayChangedNotification);
    EXPECT_EQ(store->today()->day, "2026-12-08");
}

TEST_F(HistoryStoreTest, ARoutineRecordedJustAfterMidnightLandsInTheNewDay)
{
    loop.setNow(berlin.date(2026, 12, 8, 23, 59, 59));
    const auto store = makeStore();
    track(*store);
    // It is now 00:00:00.5, before the midnight timer would be due, and this store was not started
    // anyway. So recordRoutine() has to notice the new day on its own, and saves the old one
    // first.
    loop.advance(1.5);

    RoutineRecord record;
    record.routineID = "neckBreak";
    // The routine began on the 8th, but it is filed under the day on which it is recorded.
    record.startedAt = berlin.date(2026, 12, 8, 23, 55, 0);
    record.seconds = 300;
    record.repsDone = 6;
    record.repsTotal = 8;
    record.exercises = 3;
    record.loadBefore = 0.8;
    store->recordRoutine(record);

    EXPECT_EQ(savedUpright("2026-12-08"), 1);
    const auto saved = readDay("2026-12-09");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->routines, std::vector<RoutineRecord>{record});
    EXPECT_EQ(store->today()->routines.size(), 1u);
    // The record is written at once rather than at the next tick, so nothing is left to save.
    EXPECT_FALSE(store->isDirty());
}

TEST_F(HistoryStoreTest, RecentDaysReadsThePastFromDiskAndTodayFromMemory)
{
    write("2026-12-02.json", dayFile("2026-12-02", 2));
    const auto store = makeStore();
    // Written after the store was built, so its own previous days know nothing of these two files.
    // Finding the 5 seconds below shows that recentDays() went back to disk.
    write("2026-12-05.json", dayFile("2026-12-05", 5));
    write("2026-12-06.json", "{");
    track(*store);

    const auto week = store->recentDays(7);
    EXPECT_EQ(days(week), (std::vector<std::string>{"2026-12-02", "2026-12-03", "2026-12-04", "2026-12-05",
                                                   "2026-12-06", "2026-12-07", "2026-12-08"}));
    EXPECT_EQ(upright(week[0]), 2);
    EXPECT_EQ(upright(week[3]), 5);
    EXPECT_EQ(upright(week[6]), 1);
    EXPECT_EQ(setAside("2026-12-06"), "{");
    // Today's second came from memory: asking for the days does not save them.
    EXPECT_FALSE(exists("2026-12-08.json"));

    // Today is part of the result whatever number is asked for, zero and negative ones included.
    for (int count : {1, 0, -3})
        EXPECT_EQ(days(store->recentDays(count)), std::vector<std::string>{"2026-12-08"}) << count;
}

// The statistics' month without a pause on the main thread: the six days the store keeps are
// taken from memory, the older ones read on a worker and handed back on the main loop.
TEST_F(HistoryStoreTest, RecentDaysInBackgroundReadsOnlyWhatTheStoreDoesNotKeep)
{
    write("2026-11-20.json", dayFile("2026-11-20", 20));
    write("2026-11-25.json", "{");
    write("2026-12-02.json", dayFile("2026-12-02", 2));
    const auto store = makeStore();
    track(*store);

    std::optional<std::vector<DayLog>> month;
    store->recentDaysInBackground(30, [&](std::vector<DayLog> days) { month = std::move(days); });
    EXPECT_FALSE(month) << "never before a later turn of the main loop";
    ASSERT_TRUE(test::waitUntil(loop, [&] { return month.has_value(); }));
    ASSERT_EQ(month->size(), 30u);
    EXPECT_EQ(month->front().day, "2026-11-09");
    // The month starts on 2026-11-09, so index 11 is 2026-11-20 and index 23 is 2026-12-02. The 23
    // days before that index come from the worker, the next six from the store's memory, and today
    // makes 30.
    EXPECT_EQ(upright((*month)[11]), 20);
    EXPECT_EQ(upright((*month)[23]), 2);
    EXPECT_EQ(upright(month->back()), 1) << "today from memory";
    EXPECT_EQ(setAside("2026-11-25"), "{") << "an unreadable file is set aside as a read on the main thread does";
    EXPECT_EQ(*month, store->recentDays(30));

    // A week needs no file: a day written behind the store's back is not read.
    write("2026-12-03.json", dayFile("2026-12-03", 3));
    std::optional<std::vector<DayLog>> week;
    store->recentDaysInBackground(7, [&](std::vector<DayLog> days) { week = std::move(days); });
    EXPECT_FALSE(week);
    // No worker is needed for a week, so running what is queued on the loop is enough. The
    // callback still does not run inside the call itself.
    loop.drain();
    ASSERT_TRUE(week);
    EXPECT_EQ(days(*week), (std::vector<std::string>{"2026-12-02", "2026-12-03", "2026-12-04", "2026-12-05",
                                                    "2026-12-06", "2026-12-07", "2026-12-08"}));
    EXPECT_EQ(upright((*week)[0]), 2);
    // Index 1 is 2026-12-03, whose file was written too late for the store to know it.
    // recentDays() would read it, the background call does not.
    EXPECT_EQ(upright((*week)[1]), 0);
}

TEST_F(HistoryStoreTest, AFolderGoneBetweenTwoBackgroundReadsGivesEmptyDays)
{
    write("2026-11-20.json", dayFile("2026-11-20", 20));
    const auto store = makeStore();
    const auto load = [&] {
        std::optional<std::vector<DayLog>> month;
        store->recentDaysInBackground(30, [&](std::vector<DayLog> days) { month = std::move(days); });
        EXPECT_TRUE(test::waitUntil(loop, [&] { return month.has_value(); }));
        // An empty list stands in if the wait ran out, so a failure is reported by the checks and
        // not by an exception.
        return month.value_or(std::vector<DayLog>{});
    };
    EXPECT_EQ(upright(load()[11]), 20);
    // The second load finds no folder at all. It still has to deliver 30 days with their right
    // dates, and the 20 seconds seen before must not come back from a cache.
    fs::remove_all(dir.path());
    const std::vector<DayLog> month = load();
    ASSERT_EQ(month.size(), 30u);
    EXPECT_EQ(upright(month[11]), 0);
    EXPECT_EQ(month[11].day, "2026-11-20");
}

TEST_F(HistoryStoreTest, ABackgroundReadStartsAgainAfterAClearAndNeverOutlivesTheStore)
{
    write("2026-11-20.json", dayFile("2026-11-20", 20));
    auto store = makeStore();
    std::optional<std::vector<DayLog>> month;
    store->recentDaysInBackground(30, [&](std::vector<DayLog> days) { month = std::move(days); });
    // The request is still open when the history is cleared. Days the worker may already have read
    // would be handed over although their files are gone, so the read has to begin again.
    store->clearAll();
    ASSERT_TRUE(test::waitUntil(loop, [&] { return month.has_value(); }));
    ASSERT_EQ(month->size(), 30u);
    for (const DayLog& day : *month)
        EXPECT_EQ(upright(day), 0) << day.day << ": the cleared history, not the days read before";

    write("2026-11-20.json", dayFile("2026-11-20", 20));
    int calls = 0;
    store->recentDaysInBackground(30, [&](std::vector<DayLog>) { ++calls; });
    store.reset();
    // Runs whatever the request may have queued; without this, a count of 0 would prove nothing.
    loop.drain();
    EXPECT_EQ(calls, 0);
}

TEST_F(HistoryStoreTest, StopEndsTimersAndNoticesSavesWhenDirtyAndCanStartAgain)
{
    const auto store = makeStore();
    store->start();
    // A second start() must not add timers: there is one for saving and one for midnight.
    store->start();
    EXPECT_EQ(loop.activeTimers(), 2u);
    track(*store);
    store->stop();
    EXPECT_EQ(loop.activeTimers(), 0u);
    EXPECT_FALSE(store->isDirty());
    EXPECT_EQ(savedUpright("2026-12-08"), 1);

    fs::remove(dir / "2026-12-08.json");
    // Nothing changed since the last save, so this stop must not bring the deleted file back.
    store->stop();
    EXPECT_FALSE(exists("2026-12-08.json"));

    write("2026-01-01.json", "x");
    loop.advance(10);
    // Starting prunes even though the last prune was on the same day, unlike a roll-over. The ten
    // seconds in between make the new time of the prune differ from the first.
    store->start();
    EXPECT_FALSE(exists("2026-01-01.json"));
    EXPECT_EQ(store->lastPrune(), loop.now());
}

TEST_F(HistoryStoreTest, AFailedSaveIsLoggedAndLeavesTheFileAsItWas)
{
    write("2026-12-08.json", dayFile("2026-12-08", 30));
    const std::string before = read("2026-12-08.json");
    auto files = std::make_shared<FaultyFiles>();
    const auto store = makeStore(files);

    // JSON has no way to write a number that is not finite, so the day fails while it is being
    // encoded and the file on disk is not touched.
    track(*store, std::numeric_limits<double>::quiet_NaN());
    store->stop();
    EXPECT_TRUE(log.contains("history save failed: minutes.600: number not finite"));
    EXPECT_EQ(read("2026-12-08.json"), before);
    // A failed save clears the flag too, so the day is not tried again until something marks it as
    // changed.
    EXPECT_FALSE(store->isDirty());

    // The value has to be replaced, since adding to it would leave it not a number. With that out
    // of the way, the next failure comes from the write itself.
    store->modifyToday([](DayLog& day) { day.minutes["600"].dropSum = 0; });
    files->writeFails = true;
    store->setDirty(true);
    store->stop();
    EXPECT_TRUE(log.contains("history save failed: No space left on device"));
    EXPECT_EQ(read("2026-12-08.json"), before);
}

TEST_F(HistoryStoreTest, ADestroyedStoreIgnoresLateNotices)
{
    {
        const auto store = makeStore();
        // The store goes out of scope without stop(), so its destructor has to end the timers and
        // the notices.
        store->start();
    }
    EXPECT_EQ(loop.activeTimers(), 0u);
    platform::NotificationCenter::defaultCenter().post(HistoryStore::calendarDayChangedNotification);
    // Two days cover many ticks of the save timer and two midnights; a timer that was left behind
    // would run on a destroyed store.
    loop.advance(86400 * 2);
    EXPECT_TRUE(entries().empty());
}

} // namespace
} // namespace nulva
