#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "nudges/WidgetBridge.h"
#include "nudges/WidgetCenter.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/IsoDate.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "platform/widgetkit/WidgetContainer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"
#include "ui/style/CurrentUILanguage.h"

namespace nulva {
namespace {

using platform::Date;
using platform::WidgetContainer;

// Counts what the bridge asks of the widget's side.
struct RecordingCenter final : WidgetCenter {
    explicit RecordingCenter(std::filesystem::path container)
        : container(std::move(container))
    {
    }
    void removeSnapshotFile() override
    {
        ++removals;
        WidgetContainer::removeSnapshot(container);
    }
    void reloadTimelines(const std::string& kind) override { reloads.push_back(kind); }

    std::filesystem::path container;
    int removals = 0;
    std::vector<std::string> reloads;
};

MinuteBucket secondsIn(std::int64_t upright, std::int64_t drifting, std::int64_t slouching)
{
    MinuteBucket bucket;
    bucket.upright = upright;
    bucket.drifting = drifting;
    bucket.slouching = slouching;
    return bucket;
}

// A bridge over published values of its own on a virtual run loop, in Berlin, writing into a
// scratch container. Texts are "<language>:<key>", so that a language change shows.
class BridgeRig {
public:
    static constexpr const char* zone = "Europe/Berlin";

    explicit BridgeRig(Date start, std::optional<std::filesystem::path> container = std::nullopt,
                       bool noContainer = false)
        : loop(start)
        , calendar(platform::Calendar::withTimeZone(zone))
        , folder(container.value_or(dir / "group"))
        , center(folder)
        , bridge(WidgetBridge::Sources{load, today, language.publisher()}, center,
                 WidgetBridge::Options{noContainer ? std::nullopt : std::optional(folder),
                                       [this](const std::string& key) { return language.value() + ":" + key; },
                                       [this] { return calendar; }})
    {
        setCurrentUILanguageCode("en");
    }

    // now at the local wall time of the given day.
    static Date at(int year, int month, int day, int hour, int minute, int second = 0)
    {
        return platform::Calendar::withTimeZone(zone).date(year, month, day, hour, minute, second);
    }

    std::filesystem::path file() const { return WidgetContainer::snapshotFile(folder); }
    bool fileExists() const { return std::filesystem::exists(file()); }
    std::string fileText() const
    {
        std::ifstream in(file(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::optional<WidgetSnapshot> written() const { return WidgetSnapshot::decode(fileText()); }
    std::size_t reloads() const { return center.reloads.size(); }

    test::TempFolder dir;
    platform::VirtualRunLoop loop;
    platform::Calendar calendar;
    platform::CapturingLogSink logs;
    platform::Published<double> load{0.0};
    platform::Published<DayLog> today{DayLog::empty("2026-03-05")};
    platform::Published<std::string> language{"en"};
    std::filesystem::path folder;
    RecordingCenter center;
    WidgetBridge bridge;
};

const Date afternoon = BridgeRig::at(2026, 3, 5, 14, 0);

// Each row: today's seconds in one minute (10:00) and the engine's load at 14:00.
TEST(WidgetBridgeTest, SnapshotFollowsTheDayAndTheLoad)
{
    const struct {
        std::int64_t upright, drifting, slouching;
        double load;
        std::optional<double> score;
        const char* scoreText;
        const char* headline;
        double writtenLoad;
        const char* loadText;
        std::int64_t band;
    } rows[] = {
        {59, 0, 0, 0.0, std::nullopt, "-", "en:today.empty", 0.0, "0%", 0},
        {60, 0, 0, 0.0, 1.0, "100%", "en:today.quality.great", 0.0, "0%", 0},
        {0, 60, 0, 0.0, 1.0, "100%", "en:today.quality.great", 0.0, "0%", 0},
        {48, 0, 12, 0.34, 0.8, "80%", "en:today.quality.great", 0.34, "34%", 0},
        {36, 0, 24, 0.35, 0.6, "60%", "en:today.quality.good", 0.35, "35%", 1},
        {35, 0, 25, 0.65, 35.0 / 60, "58%", "en:today.quality.low", 0.65, "65%", 2},
        {20, 20, 20, 0.9, 40.0 / 60, "67%", "en:today.quality.good", 0.9, "90%", 3},
        // The band from the load as it is, the figure capped.
        {60, 0, 0, 1.4, 1.0, "100%", "en:today.quality.great", 1.0, "100%", 3},
    };
    const char* bandTitles[] = {"en:load.band.fresh", "en:load.band.building", "en:load.band.tired",
                                "en:load.band.sore"};
    for (const auto& row : rows) {
        BridgeRig rig(afternoon);
        rig.today.modify([&](DayLog& day) { day.minutes["600"] = secondsIn(row.upright, row.drifting, row.slouching); });
        rig.load = row.load;
        const WidgetSnapshot snapshot = rig.bridge.makeSnapshot(afternoon);
        const std::string where = std::to_string(row.upright) + "/" + std::to_string(row.drifting) + "/"
            + std::to_string(row.slouching) + " load " + std::to_string(row.load);
        EXPECT_EQ(snapshot.score, row.score) << where;
        EXPECT_EQ(snapshot.scoreText, row.scoreText) << where;
        EXPECT_EQ(snapshot.headline, row.headline) << where;
        EXPECT_EQ(snapshot.load, row.writtenLoad) << where;
        EXPECT_EQ(snapshot.loadText, row.loadText) << where;
        EXPECT_EQ(snapshot.loadBand, row.band) << where;
        EXPECT_EQ(snapshot.loadBandTitle, bandTitles[row.band]) << where;
        EXPECT_EQ(snapshot.todayLabel, "en:today.title");
        EXPECT_EQ(snapshot.loadLabel, "en:load.title");
        EXPECT_EQ(platform::IsoDate::format(snapshot.validUntil), "2026-03-05T23:00:00Z");
    }
}

TEST(WidgetBridgeTest, StripSpansTheDayUpToNow)
{
    BridgeRig rig(afternoon);
    // Ten minutes after midnight with nothing tracked: eleven untracked spans.
    EXPECT_EQ(rig.bridge.makeSnapshot(BridgeRig::at(2026, 3, 5, 0, 10)).strip, std::vector<std::int64_t>(11, 0));

    // Slouching from 09:00, upright from 09:10 on: 32 spans from 09:00 to 14:00, the first
    // slouching.
    rig.today.modify([](DayLog& day) {
        for (int minute = 540; minute <= 840; ++minute)
            day.minutes[std::to_string(minute)] = minute < 550 ? secondsIn(0, 0, 60) : secondsIn(60, 0, 0);
    });
    const auto strip = rig.bridge.makeSnapshot(afternoon).strip;
    ASSERT_EQ(strip.size(), 32u);
    EXPECT_EQ(strip.front(), 3);
    EXPECT_EQ(strip.back(), 1);
}

// Spring forward, autumn back, and a zone whose midnight the clocks skip: the next local
// midnight (or the day's first instant) in UTC, whole seconds.
TEST(WidgetBridgeTest, ValidUntilIsTheStartOfTheNextLocalDay)
{
    const struct {
        const char* zone;
        int year, month, day;
        const char* validUntil;
    } rows[] = {
        {"Europe/Berlin", 2026, 3, 28, "2026-03-28T23:00:00Z"},
        {"Europe/Berlin", 2026, 3, 29, "2026-03-29T22:00:00Z"},
        {"Europe/Berlin", 2026, 10, 24, "2026-10-24T22:00:00Z"},
        {"Europe/Berlin", 2026, 10, 25, "2026-10-25T23:00:00Z"},
        // 2026-09-06 begins at 01:00 -03 in Chile.
        {"America/Santiago", 2026, 9, 5, "2026-09-06T04:00:00Z"},
        {"America/Santiago", 2026, 9, 6, "2026-09-07T03:00:00Z"},
    };
    for (const auto& row : rows) {
        BridgeRig rig(afternoon);
        rig.calendar = platform::Calendar::withTimeZone(row.zone);
        const Date noon = rig.calendar.date(row.year, row.month, row.day, 12, 0, 0);
        EXPECT_EQ(platform::IsoDate::format(rig.bridge.makeSnapshot(noon).validUntil), row.validUntil)
            << row.zone << " " << row.month << "-" << row.day;
    }
}

// The one format, byte for byte: compact, keys in order, score left out when absent.
TEST(WidgetBridgeTest, WritesTheGoldenFile)
{
    BridgeRig rig(afternoon);
    rig.today.modify([](DayLog& day) {
        day.minutes["780"] = secondsIn(40, 10, 10);
        day.minutes["839"] = secondsIn(20, 0, 40);
    });
    rig.load = 0.4213;
    rig.bridge.publish(afternoon);
    std::ifstream golden(NULVA_NUDGES_TEST_DATA "/widget-snapshot.golden.json", std::ios::binary);
    std::stringstream expected;
    expected << golden.rdbuf();
    EXPECT_EQ(rig.fileText(), expected.str());

    rig.today = DayLog::empty("2026-03-05");
    rig.bridge.publish(afternoon + 60);
    EXPECT_EQ(rig.fileText().find("\"score\""), std::string::npos) << rig.fileText();
    ASSERT_TRUE(rig.written());
    EXPECT_FALSE(rig.written()->score);
}

TEST(WidgetBridgeTest, WritesOnlyChangesAndReloadsOnlyForWhatShowsAtOnce)
{
    BridgeRig rig(afternoon);
    rig.load = 0.40;
    rig.bridge.publish(afternoon);
    EXPECT_TRUE(rig.fileExists());
    EXPECT_EQ(rig.center.reloads, std::vector<std::string>{"NulvaWidget"});

    // Nothing changed: nothing written (the file stays gone), no reload.
    WidgetContainer::removeSnapshot(rig.folder);
    rig.bridge.publish(afternoon);
    EXPECT_FALSE(rig.fileExists());
    EXPECT_EQ(rig.reloads(), 1u);

    // Each step against what was written last, reloaded or not: a creeping load never
    // reloads by itself.
    const struct {
        double load;
        bool reload;
    } steps[] = {
        {0.44, false}, // 0.04 from 0.40
        {0.46, false}, // 0.02 from 0.44, 0.06 from the last reload
        {0.52, true},  // 0.06
        {0.57, true},  // 0.05, though a hair less in doubles
        {0.53, false}, // 0.04 down
    };
    std::size_t reloads = rig.reloads();
    for (const auto& step : steps) {
        rig.load = step.load;
        rig.bridge.publish(afternoon);
        ASSERT_TRUE(rig.written()) << step.load;
        EXPECT_EQ(rig.written()->load, step.load);
        reloads += step.reload ? 1 : 0;
        EXPECT_EQ(rig.reloads(), reloads) << step.load;
    }

    // A new strip or score alone: written, no reload.
    rig.today.modify([](DayLog& day) { day.minutes["700"] = secondsIn(1, 0, 0); });
    rig.bridge.publish(afternoon);
    EXPECT_EQ(rig.written()->strip, rig.bridge.makeSnapshot(afternoon).strip);
    EXPECT_EQ(rig.reloads(), reloads);
    // A new headline (enough seconds for a score): reloaded.
    rig.today.modify([](DayLog& day) { day.minutes["701"] = secondsIn(59, 0, 0); });
    rig.bridge.publish(afternoon);
    EXPECT_EQ(rig.reloads(), reloads + 1);

    // The first publish after midnight carries the next day's expiry: reloaded.
    rig.bridge.publish(BridgeRig::at(2026, 3, 6, 0, 0, 30));
    EXPECT_EQ(platform::IsoDate::format(rig.written()->validUntil), "2026-03-06T23:00:00Z");
    EXPECT_EQ(rig.reloads(), reloads + 2);
}

TEST(WidgetBridgeTest, TimerDebounceAndLanguage)
{
    BridgeRig rig(afternoon);
    rig.bridge.start();
    EXPECT_EQ(rig.reloads(), 1u);
    rig.bridge.start(); // started: nothing more
    rig.loop.advance(0.5);
    // The current values arrive on subscription; 500 ms later they make an equal snapshot.
    EXPECT_EQ(rig.reloads(), 1u);

    // A load step inside the band waits for the minute's tick: not at 59 s, at 60 s.
    rig.load = 0.2;
    rig.loop.advance(58.9);
    EXPECT_EQ(rig.written()->load, 0.0);
    rig.loop.advance(1);
    EXPECT_EQ(rig.written()->load, 0.2);
    EXPECT_EQ(rig.reloads(), 2u);

    // A new band comes 500 ms later, not before.
    rig.load = 0.7;
    rig.loop.advance(0.4);
    EXPECT_EQ(rig.written()->loadBand, 0);
    rig.loop.advance(0.1);
    EXPECT_EQ(rig.written()->loadBand, 2);
    EXPECT_EQ(rig.reloads(), 3u);

    // The language: texts in the new one within half a second, reloaded.
    rig.language = "de";
    rig.loop.advance(0.5);
    EXPECT_EQ(rig.written()->headline, "de:today.empty");
    EXPECT_EQ(rig.written()->todayLabel, "de:today.title");
    EXPECT_EQ(rig.reloads(), 4u);

    // Stop: file deleted, reload, nothing published any more; start writes again at once.
    rig.bridge.stop();
    EXPECT_FALSE(rig.fileExists());
    EXPECT_EQ(rig.center.removals, 1);
    EXPECT_EQ(rig.reloads(), 5u);
    EXPECT_FALSE(rig.bridge.published());
    rig.load = 0.1;
    rig.loop.advance(120);
    EXPECT_FALSE(rig.fileExists());
    rig.bridge.start();
    EXPECT_TRUE(rig.fileExists());
    EXPECT_EQ(rig.reloads(), 6u);
}

// A folder that cannot be made (its parent is a file: tests run as root) fails the write:
// logged, not published, no reload; the next trigger tries again.
TEST(WidgetBridgeTest, WriteFailureIsLoggedAndRetried)
{
    test::TempFolder dir;
    const auto blocker = dir.write("blocker", "a file where the data folder should be");
    BridgeRig rig(afternoon, blocker / "group");
    rig.bridge.start();
    EXPECT_EQ(rig.logs.count("Could not write the widget snapshot: Not a directory"), 1u)
        << testing::PrintToString(rig.logs.messages());
    EXPECT_EQ(rig.logs.messages("widget").size(), 1u);
    EXPECT_FALSE(rig.bridge.published());
    EXPECT_EQ(rig.reloads(), 0u);

    std::filesystem::remove(blocker);
    rig.loop.advance(60);
    EXPECT_TRUE(rig.fileExists());
    EXPECT_TRUE(rig.bridge.published());
    EXPECT_EQ(rig.reloads(), 1u);
}

// Without a data folder nothing is written, and that is not published.
TEST(WidgetBridgeTest, NoContainerIsAWriteFailure)
{
    BridgeRig rig(afternoon, std::nullopt, true);
    // Tried at start, when the first values come through 500 ms later, at the minute's tick.
    rig.bridge.start();
    rig.loop.advance(60);
    EXPECT_EQ(test::countStartingWith(rig.logs, "Could not write the widget snapshot: no data folder"), 3u);
    EXPECT_FALSE(rig.bridge.published());
    EXPECT_EQ(rig.reloads(), 0u);
}

// A load that is not a number never reaches the file; what was written stays.
TEST(WidgetBridgeTest, NonFiniteLoadFailsTheEncode)
{
    BridgeRig rig(afternoon);
    rig.load = 0.3;
    rig.bridge.publish(afternoon);
    const std::string before = rig.fileText();
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity()}) {
        rig.load = bad;
        rig.bridge.publish(afternoon);
        EXPECT_EQ(rig.fileText(), before);
        EXPECT_EQ(rig.bridge.published()->load, 0.3);
    }
    EXPECT_EQ(rig.logs.count("Could not write the widget snapshot: the load is not a finite number"), 2u);
    EXPECT_EQ(rig.reloads(), 1u);
}

// The widget reads without a lock while the application writes: it only ever meets a whole
// snapshot.
TEST(WidgetBridgeTest, AReaderNeverMeetsAPartialFile)
{
    BridgeRig rig(afternoon);
    rig.bridge.publish(afternoon);
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::atomic<int> broken{0};
    std::thread reader([&] {
        while (!done) {
            const auto read = WidgetContainer::readSnapshot(rig.file());
            if (!read.ok || !WidgetSnapshot::decode(read.bytes))
                ++broken;
            ++reads;
        }
    });
    for (int i = 1; i <= 1000; ++i) {
        rig.load = i / 3000.0;
        rig.bridge.publish(afternoon);
    }
    done = true;
    reader.join();
    EXPECT_EQ(broken, 0);
    EXPECT_GT(reads, 0);
    EXPECT_EQ(rig.written()->load, 1000 / 3000.0);
}

} // namespace
} // namespace nulva
