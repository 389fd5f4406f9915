/*
 * Checks which passing seconds the engine counts, into which minute of which day, and when its
 * counters reach the stored defaults. A test usually brings a rig to tracking and then moves the
 * virtual clock: stream sends head samples along the way, while advance alone gives a tick whose
 * last sample is already known. Results are read from the engine, the history's current day, the
 * defaults or the day files. Table-driven tests build a new rig per case, since counters and
 * calibration would otherwise carry over.
 */
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngineRig.h"
#include "posture/PostureEngine.h"

namespace nulva {
namespace {

using platform::Date;
using platform::SessionEvent;
using platform::UserDefaults;

// NaN is false in every less-than or greater-than check, so a range limit built from those can let
// it through; it needs cases of its own.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

class EngineClockTest : public testing::Test {
protected:
    // The bucket of the minute the loop is in.
    MinuteBucket bucketNow() const
    {
        const auto& minutes = rig.history.today().value().minutes;
        const auto found = minutes.find(DayLog::minuteKey(rig.history.calendar(), rig.loop.now()));
        // A minute without a tick has no entry yet and reads as an empty bucket.
        return found == minutes.end() ? MinuteBucket{} : found->second;
    }

    EngineRig rig;
    PostureEngine& engine = rig.engine;
};

// Working time is kept whole when saved less than 600 s ago and dropped from 600 s on. Load fades
// with age instead: 600 s halve 0.8 to 0.4. A load of 2.0 merely halved would leave 1.0, so the
// expected 0.65 shows that it is cut to 1.3 before it fades. Wrong types, negative and non-finite
// values give 0, and a saving date in the future counts as no age at all.
TEST_F(EngineClockTest, RestoresTheSavedCounters)
{
    struct Case {
        const char* name;
        std::function<void(UserDefaults&, Date now)> seed;
        std::int64_t working;
        double load;
    };
    auto working = [](UserDefaults::Value seconds, UserDefaults::Value savedAt) {
        return [seconds, savedAt](UserDefaults& d, Date) {
            d.set(PostureEngine::workingSecondsKey, seconds);
            d.set(PostureEngine::workingSavedAtKey, savedAt);
        };
    };
    // The date is a function of the seeded rig's own clock: ago(600) lies 600 s before its current
    // time, ago(-600) 600 s after it.
    auto load = [](UserDefaults::Value value, std::function<UserDefaults::Value(Date)> savedAt) {
        return [value, savedAt](UserDefaults& d, Date now) {
            d.set(PostureEngine::neckLoadKey, value);
            d.set(PostureEngine::neckLoadSavedAtKey, savedAt(now));
        };
    };
    auto ago = [](double seconds) { return [seconds](Date now) { return UserDefaults::Value(now - seconds); }; };
    const Date start = EngineRig::defaultStart;
    const std::vector<Case> cases = {
        {"nothing saved", [](UserDefaults&, Date) {}, 0, 0},
        {"working time 599 s old", working(std::int64_t(1200), start - 599), 1200, 0},
        {"working time 600 s old", working(std::int64_t(1200), start - 600), 0, 0},
        {"working time saved in the future", working(std::int64_t(1200), start + 3600), 1200, 0},
        {"working time saved at a text", working(std::int64_t(1200), std::string("yesterday")), 0, 0},
        {"working time of another type", working(std::string("1200"), start - 10), 0, 0},
        {"negative working time", working(std::int64_t(-5), start - 10), 0, 0},
        {"load saved now", load(0.8, ago(0)), 0, 0.8},
        {"load 0.8 after 10 minutes", load(0.8, ago(600)), 0, 0.4},
        {"load 2.0 is limited first", load(2.0, ago(600)), 0, 0.65},
        {"negative load", load(-1.0, ago(0)), 0, 0},
        {"load saved in the future", load(0.8, ago(-600)), 0, 0.8},
        {"load saved at a text", load(0.8, [](Date) { return UserDefaults::Value(std::string("now")); }), 0, 0},
        {"load of another type", load(std::string("0.8"), ago(0)), 0, 0},
        {"load that is not a number", load(nan, ago(0)), 0, 0},
        {"infinite load", load(std::numeric_limits<double>::infinity(), ago(0)), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineRig r;
        // Seeding has to come before start, which is where the saved values are taken up.
        c.seed(r.defaults, r.loop.now());
        r.engine.start();
        EXPECT_EQ(r.engine.workingSeconds().value(), c.working);
        EXPECT_NEAR(r.engine.neck().load, c.load, 1e-12);
        EXPECT_EQ(r.engine.load().value(), r.engine.neck().load);
        EXPECT_EQ(r.engine.neck().trend, 0);
        EXPECT_EQ(r.engine.neck().speed, 1);
        EXPECT_EQ(r.engine.forecast().value(), r.engine.neck().forecast());
    }
}

// startTracking takes no virtual time, so 29 streamed seconds are 29 ticks, with nothing written
// yet. The thirtieth writes both values with their dates. It falls on the last step of the stream,
// so those dates equal the loop's current time exactly.
TEST_F(EngineClockTest, ThirtiethTickSavesBothCounters)
{
    rig.startTracking();
    rig.stream(29, 0);
    EXPECT_EQ(engine.ticksSinceSave(), 29);
    EXPECT_FALSE(rig.defaults.contains(PostureEngine::workingSavedAtKey));
    EXPECT_FALSE(rig.defaults.contains(PostureEngine::neckLoadSavedAtKey));

    rig.stream(1, 0);
    EXPECT_EQ(engine.ticksSinceSave(), 0);
    EXPECT_EQ(rig.defaults.integer(PostureEngine::workingSecondsKey), engine.workingSeconds().value());
    EXPECT_EQ(rig.defaults.date(PostureEngine::workingSavedAtKey), rig.loop.now());
    EXPECT_EQ(rig.defaults.doubleValue(PostureEngine::neckLoadKey), engine.neck().load);
    EXPECT_EQ(rig.defaults.date(PostureEngine::neckLoadSavedAtKey), rig.loop.now());
    EXPECT_EQ(engine.workingSeconds().value(), 30);
}

TEST_F(EngineClockTest, TickCountsTheTrackedSecondIntoItsMinute)
{
    rig.startTracking();
    rig.stream(2, -30); // drifting from the first second
    ASSERT_EQ(engine.state().value(), PostureState::drifting);
    const MinuteBucket before = bucketNow();
    // Read before the step below: no sample arrives during that second, so its tick adds exactly
    // this drop.
    const double drop = *engine.drop().value();
    const double load = engine.neck().load;

    rig.loop.advance(1.0);
    const MinuteBucket after = bucketNow();
    EXPECT_EQ(after.drifting, before.drifting + 1);
    EXPECT_EQ(after.upright, before.upright);
    EXPECT_DOUBLE_EQ(after.dropSum, before.dropSum + drop);
    EXPECT_GT(engine.neck().load, load);
    // The bucket holds the peak to three decimals: 0.01234 is kept as 0.012. The present load is
    // the peak here because it is still rising.
    EXPECT_EQ(after.peakLoad, std::round(engine.neck().load * 1000) / 1000);
    EXPECT_TRUE(rig.history.isDirty());

    // Looking up adds nothing to the drop sum.
    rig.stream(3, 10);
    ASSERT_EQ(engine.state().value(), PostureState::upright);
    const MinuteBucket up = bucketNow();
    rig.loop.advance(1.0);
    EXPECT_EQ(bucketNow().upright, up.upright + 1);
    EXPECT_EQ(bucketNow().dropSum, up.dropSum);
}

// A wall clock set back can tick a minute more than 60 times, so 59 becomes 60 but 60 stays. In a
// full minute the drop sum and peak stay too: the tick is left out as a whole. At the largest
// integer, adding one would overflow.
TEST_F(EngineClockTest, MinuteKeepsItsFirstSixtyTicks)
{
    struct Case {
        std::int64_t upright;
        std::int64_t expected;
    };
    // Counts no writer makes (a hand-edited file) leave the minute alone as well.
    for (const Case c : {Case{58, 59}, Case{59, 60}, Case{60, 60}, Case{-1, -1},
                         Case{std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max()}}) {
        SCOPED_TRACE(c.upright);
        EngineRig r;
        r.startTracking();
        r.emit(0);
        // The bucket is planted where the next tick will land: 10:00:01 belongs to minute 600 of
        // the day.
        const std::string key = DayLog::minuteKey(r.history.calendar(), r.loop.now() + 1);
        r.history.modifyToday([&](DayLog& day) { day.minutes[key] = MinuteBucket{c.upright, 0, 0, 7, 0.5}; });
        r.loop.advance(1.0);
        const MinuteBucket bucket = r.history.today().value().minutes.at(key);
        EXPECT_EQ(bucket.upright, c.expected);
        if (c.expected == c.upright) {
            EXPECT_EQ(bucket.dropSum, 7);
            EXPECT_EQ(bucket.peakLoad, 0.5);
        }
    }
}

// At pitch -30 a tracking engine would be drifting within two seconds; in these states the same
// ten seconds leave no mark. The arrange steps take no virtual time, so no tick is counted before
// the state is reached.
TEST_F(EngineClockTest, NothingIsCountedWhileNotTracking)
{
    struct Case {
        const char* name;
        std::function<void(EngineRig&)> arrange;
        PostureState state;
    };
    const std::vector<Case> cases = {
        {"learning",
         [](EngineRig& r) {
             r.engine.start();
             r.loop.drain();
         },
         PostureState::learning},
        {"paused",
         [](EngineRig& r) {
             r.startTracking();
             r.pause.pause(PauseController::Duration::oneHour);
         },
         PostureState::paused},
        {"exercising",
         [](EngineRig& r) {
             r.startTracking();
             r.engine.setExercising(true, false);
         },
         PostureState::exercising},
        {"away behind the screen saver",
         [](EngineRig& r) {
             r.startTracking();
             r.session->emit(SessionEvent::screenSaverDidStart);
         },
         PostureState::away},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineRig r;
        c.arrange(r);
        r.stream(10, -30);
        EXPECT_EQ(r.engine.state().value(), c.state);
        EXPECT_EQ(r.engine.workingSeconds().value(), 0);
        EXPECT_EQ(r.engine.neck().load, 0);
        EXPECT_TRUE(r.history.today().value().minutes.empty());
        EXPECT_TRUE(r.engine.movement().pitches.empty());
    }
}

// Learning ends between 100 and 130 streamed seconds. The held pitch of -4 becomes the baseline,
// so the same pose then reads as upright, and the seconds left over after learning make the
// working time positive.
TEST_F(EngineClockTest, LearningIsFedUntilABaselineIsLearned)
{
    engine.start();
    rig.loop.drain();
    rig.stream(100, -4);
    EXPECT_EQ(engine.state().value(), PostureState::learning);
    EXPECT_GT(engine.learning().progress().value(), 0.5);
    rig.stream(30, -4);
    ASSERT_TRUE(rig.calibration.baseline().value());
    EXPECT_NEAR(rig.calibration.baseline().value()->pitch, -4, 0.01);
    EXPECT_TRUE(rig.calibration.isLearned().value());
    EXPECT_EQ(engine.state().value(), PostureState::upright);
    EXPECT_GT(engine.workingSeconds().value(), 0);
}

// An episode is still listed at an age of exactly 1800 s and gone at 1860 s. The ages rise from
// call to call because a pruned episode does not come back.
TEST_F(EngineClockTest, RecentEpisodesOlderThanHalfAnHourArePruned)
{
    rig.startTracking();
    rig.stream(18, -20);
    ASSERT_EQ(engine.recentEpisodes().value().size(), 1u);
    const Date episode = engine.recentEpisodes().value().front();

    // One tick at exactly the given age of the episode.
    auto tickAt = [&](double age) {
        // Sets the wall clock one second short of the age, so that the tick itself lands on it:
        // for 1800 s, episode + 1799.
        rig.loop.setNow(episode + (age - 1));
        rig.loop.stall(1);
    };
    tickAt(29 * 60);
    EXPECT_EQ(engine.recentEpisodes().value().size(), 1u);
    tickAt(30 * 60);
    EXPECT_EQ(engine.recentEpisodes().value().size(), 1u);
    tickAt(31 * 60);
    EXPECT_TRUE(engine.recentEpisodes().value().empty());
}

// A machine that slept for an hour: the clock fires once and counts one second.
TEST_F(EngineClockTest, StallCountsOneTick)
{
    rig.startTracking();
    rig.stream(5, 0);
    const auto working = engine.workingSeconds().value();
    const int ticks = engine.ticksSinceSave();
    rig.loop.stall(3600);
    EXPECT_EQ(engine.workingSeconds().value(), working + 1);
    EXPECT_EQ(engine.ticksSinceSave(), ticks + 1);
}

// The first 90 ticks give minute 1439 its 60 and minute 0 of the 9th 30. After the step back, ten
// more find 1439 full and add nothing. Of the next 45, 20 fall before midnight and 25 after it,
// taking minute 0 from 30 to 55; the last 20 bring it to 60 and no further. Both days must keep
// their counts while the other one is current.
TEST_F(EngineClockTest, WallClockSetBackOverMidnightRevisitsYesterday)
{
    // 2026-12-08 23:58:59 UTC: the first tick is at 23:59:00.
    EngineRig r(Date(1796774339.0));
    r.startTracking();
    r.stream(90, 0); // until 00:00:29 on the 9th
    ASSERT_EQ(r.history.today().value().day, "2026-12-09");
    ASSERT_EQ(r.history.today().value().minutes.at("0").upright, 30);

    r.loop.jumpWall(-60); // back to 23:59:29 on the 8th
    r.stream(10, 0);
    EXPECT_EQ(r.history.today().value().day, "2026-12-08");
    EXPECT_EQ(r.history.today().value().minutes.at("1439").upright, 60);
    const auto nextDay = r.dayFile("2026-12-09");
    ASSERT_TRUE(nextDay);
    EXPECT_EQ(nextDay->minutes.at("0").upright, 30);

    r.stream(45, 0); // 00:00:24 on the 9th again: the minute keeps its first 60
    EXPECT_EQ(r.history.today().value().day, "2026-12-09");
    EXPECT_EQ(r.history.today().value().minutes.at("0").upright, 55);
    r.stream(20, 0);
    EXPECT_EQ(r.history.today().value().minutes.at("0").upright, 60);
    r.engine.stop();
    EXPECT_EQ(r.dayFile("2026-12-08")->minutes.at("1439").upright, 60);
    EXPECT_EQ(r.dayFile("2026-12-09")->minutes.at("0").upright, 60);
}

// One NaN or overflowing number in a day made the whole day unsavable.
TEST_F(EngineClockTest, DaySumsStayFiniteAndTheDayIsSaved)
{
    struct Case {
        const char* name;
        std::function<void(EngineRig&)> act;
    };
    // The second case overflows only in the sum: one drop of 5e307 fits a double, but four make
    // 2e308, above the limit of about 1.8e308.
    const std::vector<Case> cases = {
        {"a load that is not a number",
         [](EngineRig& r) {
             // Right after calibration the drop is absent: the load is not recomputed.
             r.engine.neck().load = nan;
             r.loop.advance(1.0);
         }},
        {"drops whose sum overflows", [](EngineRig& r) { r.stream(6, -5e307); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineRig r;
        r.startTracking();
        c.act(r);
        ASSERT_FALSE(r.history.today().value().minutes.empty());
        for (const auto& [key, bucket] : r.history.today().value().minutes) {
            EXPECT_TRUE(std::isfinite(bucket.dropSum)) << key;
            EXPECT_TRUE(std::isfinite(bucket.peakLoad)) << key;
        }
        // The first case set the load to NaN; with a finite one in both, only the day's own sums
        // decide whether it can be saved.
        r.engine.neck().load = 0.3;
        r.engine.stop();
        const auto saved = r.dayFile(r.todayKey());
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->minutes, r.history.today().value().minutes);
    }
}

TEST_F(EngineClockTest, NonFiniteLoadIsNeverSaved)
{
    rig.startTracking();
    engine.neck().load = 0.25;
    engine.saveNeckLoad();
    const Date savedAt = rig.loop.now();
    // Makes the present time differ from savedAt, so a refused save that still wrote its date
    // would show. Half a second is too short for a tick, which could change the load.
    rig.loop.advance(0.5);

    for (double bad : {nan, std::numeric_limits<double>::infinity()}) {
        engine.neck().load = bad;
        engine.saveNeckLoad();
        EXPECT_EQ(rig.defaults.doubleValue(PostureEngine::neckLoadKey), 0.25);
        EXPECT_EQ(rig.defaults.date(PostureEngine::neckLoadSavedAtKey), savedAt);
    }
    EXPECT_EQ(rig.logs.count("neck load not saved: not finite"), 2u);
}

} // namespace
} // namespace nulva
