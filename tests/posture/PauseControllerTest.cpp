/*
 * Checks pauses that end by themselves, through three views that must agree: the published end,
 * the date kept in user defaults and the isPaused answer. A virtual loop sets the time and fires
 * the timer, so tests pause, advance the clock and compare the views. Building a new controller
 * over the same defaults stands for an app restart. The end of an "until tomorrow" pause is
 * checked separately as a pure calendar calculation, daylight saving included.
 */
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "posture/PauseController.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace nulva {
namespace {

using platform::Calendar;
using platform::Date;
using Duration = PauseController::Duration;

// Keeps reported events in order, so a test can check their number as well as their content.
class PauseTelemetry : public TelemetrySink {
public:
    void track(const std::string& name, const Properties& properties) override
    {
        events.emplace_back(name, properties);
    }
    std::vector<std::pair<std::string, Properties>> events;
};

class PauseControllerTest : public testing::Test {
protected:
    // Every test begins at 14:00 Berlin time, so a thirty-minute pause ends at 14:30.
    PauseControllerTest()
        : loop(berlin.date(2026, 12, 8, 14, 0, 0))
    {
    }

    // Order matters here, because members are initialised as declared: the time zone is set first,
    // and the calendar must exist before the constructor uses it to give the loop its start time.
    nulva::test::ScopedEnv zone{"TZ", "Europe/Berlin"};
    Calendar berlin = Calendar::withTimeZone("Europe/Berlin");
    platform::VirtualRunLoop loop;
    platform::CapturingLogSink log;
    platform::UserDefaults defaults;
    PauseTelemetry telemetry;

    // Reads the defaults directly, so the stored end can be checked apart from the published one.
    std::optional<Date> stored() const { return defaults.date(PauseController::pausedUntilKey); }
};

struct UntilTomorrowCase {
    int month;
    int day;
    int hour;
    int minute;
    int second;
    // Expected end, local wall time.
    int endDay;
    int endHour;
};

// The first fitting end wins: 06:00 today if it is more than an hour away, then the coming
// midnight if it is at least an hour away, else 06:00 tomorrow. At 04:59:59, 06:00 is an hour and
// a second off and is taken; at 23:00:01 midnight is a second too close, so the pause runs to the
// next morning.
TEST(PauseUntilTomorrow, EndsAtSixThisMorningAtMidnightOrAtSixTomorrow)
{
    const Calendar berlin = Calendar::withTimeZone("Europe/Berlin");
    const UntilTomorrowCase cases[] = {
        {12, 8, 0, 0, 0, 8, 6},
        {12, 8, 2, 0, 0, 8, 6},
        {12, 8, 4, 59, 59, 8, 6},
        {12, 8, 5, 0, 0, 9, 0}, // 06:00 exactly an hour away is not more than an hour
        {12, 8, 6, 0, 0, 9, 0},
        {12, 8, 14, 0, 0, 9, 0},
        {12, 8, 23, 0, 0, 9, 0}, // midnight exactly an hour away is enough
        {12, 8, 23, 0, 1, 9, 6},
        {12, 8, 23, 59, 59, 9, 6},
        {12, 31, 23, 30, 0, 1, 6}, // into the new year
        // Daylight saving: the wall clock's 06:00, whatever the length of the night.
        {3, 29, 0, 30, 0, 29, 6},  // clocks go forward at 02:00
        {3, 28, 23, 30, 0, 29, 6},
        {10, 24, 23, 30, 0, 25, 6}, // clocks go back at 03:00
        {10, 25, 1, 0, 0, 25, 6},
        {10, 25, 5, 30, 0, 26, 0},
    };
    for (const auto& c : cases) {
        const Date now = berlin.date(2026, c.month, c.day, c.hour, c.minute, c.second);
        const Date end = PauseController::untilTomorrowDate(now, berlin);
        const auto parts = berlin.components(end);
        EXPECT_EQ(parts.day, c.endDay) << c.month << "-" << c.day << " " << c.hour << ":" << c.minute << ":" << c.second;
        EXPECT_EQ(parts.hour, c.endHour) << c.month << "-" << c.day << " " << c.hour << ":" << c.minute << ":" << c.second;
        EXPECT_EQ(parts.minute, 0);
        EXPECT_EQ(parts.second, 0);
        // Measures real elapsed time rather than wall time. From 00:30 on 29 March to 06:00 only
        // 4.5 hours pass, because the clocks skip one.
        EXPECT_GE(end - now, 3600.0);
    }
}

TEST_F(PauseControllerTest, PauseStoresTheEndLogsAndReportsIt)
{
    PauseController pause(defaults, &telemetry);
    EXPECT_FALSE(pause.isPaused());
    EXPECT_FALSE(pause.pausedUntil().value());

    pause.pause(Duration::thirtyMinutes);
    const Date end = berlin.date(2026, 12, 8, 14, 30, 0);
    EXPECT_EQ(pause.pausedUntil().value(), end);
    EXPECT_EQ(stored(), end);
    EXPECT_TRUE(pause.isPaused());
    EXPECT_TRUE(log.contains("paused thirtyMinutes"));
    ASSERT_EQ(telemetry.events.size(), 1u);
    EXPECT_EQ(telemetry.events[0].first, "pause");
    EXPECT_EQ(telemetry.events[0].second, (TelemetrySink::Properties{{"duration", "thirtyMinutes"}}));
}

TEST_F(PauseControllerTest, EachDurationEndsWhereItShould)
{
    struct Case {
        Duration duration;
        Date now;
        Date end;
    };
    const Case cases[] = {
        {Duration::thirtyMinutes, berlin.date(2026, 12, 8, 14, 0, 0), berlin.date(2026, 12, 8, 14, 30, 0)},
        {Duration::oneHour, berlin.date(2026, 12, 8, 23, 30, 0), berlin.date(2026, 12, 9, 0, 30, 0)},
        // The user's current calendar ($TZ here).
        {Duration::untilTomorrow, berlin.date(2026, 12, 8, 23, 0, 1), berlin.date(2026, 12, 9, 6, 0, 0)},
        {Duration::untilTomorrow, berlin.date(2026, 12, 8, 2, 0, 0), berlin.date(2026, 12, 8, 6, 0, 0)},
    };
    // One controller serves all cases, so each pause also replaces the one before it. Here
    // untilTomorrow gets no calendar from the test, which is why the fixture sets TZ.
    PauseController pause(defaults);
    for (const Case& c : cases) {
        loop.setNow(c.now);
        pause.pause(c.duration);
        EXPECT_EQ(pause.pausedUntil().value(), c.end) << rawValue(c.duration);
    }
}

TEST_F(PauseControllerTest, TheTimerEndsThePauseAndClearsTheKey)
{
    PauseController pause(defaults);
    pause.pause(Duration::oneHour);
    loop.advance(3599);
    EXPECT_TRUE(pause.isPaused());
    EXPECT_TRUE(stored());
    // Reaches the end exactly; at that instant the pause is already over.
    loop.advance(1);
    EXPECT_FALSE(pause.isPaused());
    EXPECT_FALSE(pause.pausedUntil().value());
    EXPECT_FALSE(defaults.contains(PauseController::pausedUntilKey));
    EXPECT_TRUE(log.contains("resumed"));
}

TEST_F(PauseControllerTest, APassedEndIsNoPauseEvenBeforeTheTimerRuns)
{
    PauseController pause(defaults);
    pause.pause(Duration::thirtyMinutes);
    // Moves the wall clock without running timers. isPaused compares the end with the clock and is
    // right at once, while the published end stays until the loop is drained.
    loop.jumpWall(1800);
    EXPECT_FALSE(pause.isPaused());
    EXPECT_TRUE(pause.pausedUntil().value());
    loop.drain();
    EXPECT_FALSE(pause.pausedUntil().value());
}

TEST_F(PauseControllerTest, ANewPauseReplacesTheRunningOneEarlierOrLater)
{
    PauseController pause(defaults);
    pause.pause(Duration::oneHour);
    pause.pause(Duration::thirtyMinutes);
    loop.advance(1800);
    EXPECT_FALSE(pause.isPaused());
    // Passes the end of the replaced one-hour pause. A second "resumed" line here would mean its
    // timer was still alive.
    loop.advance(3600);
    EXPECT_EQ(log.count("resumed"), 1u);

    pause.pause(Duration::thirtyMinutes);
    pause.pause(Duration::oneHour);
    // The replaced thirty-minute timer would fire now, but the hour is only half over.
    loop.advance(1800);
    EXPECT_TRUE(pause.isPaused());
    EXPECT_EQ(log.count("resumed"), 1u);
    loop.advance(1800);
    EXPECT_FALSE(pause.isPaused());
    EXPECT_EQ(log.count("resumed"), 2u);
}

TEST_F(PauseControllerTest, ResumeWithoutAPauseStillClearsPublishesAndLogs)
{
    PauseController pause(defaults);
    int published = 0;
    auto subscription = pause.pausedUntil().sink([&](const std::optional<Date>&) { ++published; });
    // Written after construction, so the controller has not seen it. resume() must clear the key
    // whatever it holds.
    defaults.set(PauseController::pausedUntilKey, platform::UserDefaults::Value(std::string("stale")));
    pause.resume();
    // Once on subscribing, with the current value, and once from resume(), even though the value
    // was empty before and after.
    EXPECT_EQ(published, 2);
    EXPECT_FALSE(defaults.contains(PauseController::pausedUntilKey));
    EXPECT_TRUE(log.contains("resumed"));
}

TEST_F(PauseControllerTest, AStoredPauseSurvivesARestart)
{
    // The end is stored before the controller exists, as after a restart. The constructor must
    // pick it up and arm a timer for the 60 s left.
    defaults.set(PauseController::pausedUntilKey, platform::UserDefaults::Value(loop.now() + 60.0));
    PauseController pause(defaults);
    EXPECT_TRUE(pause.isPaused());
    EXPECT_EQ(pause.pausedUntil().value(), loop.now() + 60.0);
    loop.advance(60);
    EXPECT_FALSE(pause.pausedUntil().value());
    EXPECT_FALSE(defaults.contains(PauseController::pausedUntilKey));
}

TEST_F(PauseControllerTest, AStoredEndInThePastIsRemovedSilently)
{
    // An age of 0 is an end equal to now, which already counts as passed.
    for (double age : {0.0, 1.0, 86400.0}) {
        defaults.set(PauseController::pausedUntilKey, platform::UserDefaults::Value(loop.now() - age));
        PauseController pause(defaults);
        EXPECT_FALSE(pause.isPaused()) << age;
        EXPECT_FALSE(pause.pausedUntil().value()) << age;
        EXPECT_FALSE(defaults.contains(PauseController::pausedUntilKey)) << age;
    }
    // Unlike a pause that runs out or is resumed, this cleanup writes no "resumed" line and arms
    // no timer.
    EXPECT_TRUE(log.entries().empty());
    EXPECT_EQ(loop.activeTimers(), 0u);
}

TEST_F(PauseControllerTest, AStoredValueOfAnotherTypeIsIgnoredAndLeftInPlace)
{
    // Only a stored date counts as an end. Text that looks like a date and plain numbers are not
    // converted, and unlike a passed date they are not removed.
    const platform::UserDefaults::Value values[] = {
        std::string("2026-12-08T15:00:00Z"),
        std::int64_t(1796745600),
        1796745600.0,
        true,
    };
    for (const auto& value : values) {
        defaults.set(PauseController::pausedUntilKey, value);
        PauseController pause(defaults);
        EXPECT_FALSE(pause.isPaused());
        EXPECT_FALSE(pause.pausedUntil().value());
        EXPECT_EQ(defaults.object(PauseController::pausedUntilKey), value);
    }
}

// Destroying the controller cancels its timer but keeps the stored end, so a later controller can
// carry on with the pause.
TEST_F(PauseControllerTest, AGoneControllerLeavesNoTimerBehind)
{
    {
        PauseController pause(defaults);
        pause.pause(Duration::oneHour);
    }
    EXPECT_EQ(loop.activeTimers(), 0u);
    loop.advance(3600);
    EXPECT_TRUE(stored());
}

TEST(PauseDuration, RawValuesOrderAndTitles)
{
    const std::vector<Duration> all(allCases<Duration>().begin(), allCases<Duration>().end());
    EXPECT_EQ(all, (std::vector<Duration>{Duration::thirtyMinutes, Duration::oneHour, Duration::untilTomorrow}));
    for (Duration duration : all)
        EXPECT_EQ(fromRaw<Duration>(rawValue(duration)), duration);
    // Raw values are case-sensitive.
    EXPECT_FALSE(fromRaw<Duration>("OneHour"));

    nulva::test::TempFolder resources;
    std::filesystem::create_directories(resources / "strings");
    std::ofstream(resources / "strings" / "en.json") << R"({"pause.oneHour":"1 hour"})";
    platform::Bundle bundle(resources.path());
    // The main bundle is global state. The previous one must be put back before the local bundle
    // goes out of scope, or later tests would use a dangling pointer. A failed EXPECT does not
    // leave the test, so the restore is still reached.
    platform::Bundle* previous = platform::Bundle::setMain(&bundle);
    EXPECT_EQ(title(Duration::oneHour), "1 hour");
    // A missing text shows its key.
    EXPECT_EQ(title(Duration::untilTomorrow), "pause.untilTomorrow");
    platform::Bundle::setMain(previous);
}

} // namespace
} // namespace nulva
