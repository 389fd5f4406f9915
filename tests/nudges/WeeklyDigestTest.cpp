/*
 * Drives the weekly digest on a virtual clock, from the timers that start a check to the text of
 * the notification. A check passes the setting, the week's key, the tracked time and the
 * permission before it posts, and the stored week is what keeps a later check from posting again.
 * Most tests fill the history first, run a check through the rig and then compare the stored week
 * with what the notification centre received. The last test skips the checks and compares the text
 * itself.
 */
#include <fstream>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "nudges/WeeklyDigest.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "platform/notifications/FakeUserNotificationCenter.h"
#include "platform/session/FakeSessionMonitor.h"
#include "posture/DayFile.h"
#include "posture/HistoryStore.h"
#include "posture/PostureSettings.h"
#include "ui/style/StatsSummary.h"
#include "tests/nudges/NudgeFakes.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/support/UtcDate.h"
#include "tests/ui/InterfaceLanguage.h"
#include "ui/style/CurrentUILanguage.h"

namespace nulva {
namespace {

using platform::NotificationAuthorizationStatus;
using test::utcDate;

// Monday 9 February 2026, 10:00 UTC: week 7 of 2026 has begun.
const platform::Date monday = utcDate(2026, 2, 9, 10);

// One minute's counts, by minute of the day.
using Minutes = std::map<int, MinuteBucket>;

MinuteBucket seconds(std::int64_t upright, std::int64_t drifting, std::int64_t slouching)
{
    MinuteBucket bucket;
    bucket.upright = upright;
    bucket.drifting = drifting;
    bucket.slouching = slouching;
    return bucket;
}

// The digest over the real settings and history (files in a temporary folder, days in UTC), a
// recording notification centre whose answer is the permission, a scripted session, a week
// that starts on Monday.
class DigestRig {
public:
    explicit DigestRig(platform::Date start = monday)
        : loop(start)
    {
        // Built in the constructor's body because it is given references to the other members. It
        // is also declared last, so it is destroyed before any of them.
        digest = std::make_unique<WeeklyDigest>(WeeklyDigest::Services{
            settings, history, *authorization, session, center, &telemetry,
            [] { return platform::Calendar::withTimeZone("UTC").withRegion("de_DE"); }});
    }

    // The day daysAgo before today: written to its file, or today's log in memory.
    void track(int daysAgo, const Minutes& minutes)
    {
        const platform::Calendar calendar = platform::Calendar::withTimeZone("UTC");
        DayLog log = DayLog::empty(calendar.dayKey(calendar.addingDays(loop.now(), -daysAgo)));
        for (const auto& [minute, bucket] : minutes)
            log.minutes[std::to_string(minute)] = bucket;
        if (daysAgo == 0) {
            // Today is changed through the history itself, which holds the day in memory; earlier
            // days go through files, as they would after a restart.
            history.modifyToday([&](DayLog& today) { today.minutes = log.minutes; });
            return;
        }
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a check can read it.
        std::ofstream(folder.path() / (log.day + ".json")) << *DayFile::encode(log);
    }

    std::optional<std::string> storedWeek() const { return defaults.string(WeeklyDigest::sentForKey); }

    // Started, then one check now, its permission answered.
    void checkNow()
    {
        // A check on a digest that was not started does nothing, so the first call starts it. This
        // also sets the launch and repeating timers, which fire when a test advances the clock
        // later.
        if (!digest->isStarted())
            digest->start();
        digest->check(loop.now());
        // The permission's answer arrives through the loop; without draining it the check would
        // still be waiting.
        loop.drain();
    }

    // First of the members, so that the zone is set before the others are built and put back after
    // they are gone.
    test::ScopedEnv zone{"TZ", "UTC"};
    platform::VirtualRunLoop loop;
    platform::CapturingLogSink logs;
    nulva::test::TempFolder folder;
    platform::UserDefaults defaults;
    PostureSettings settings{defaults};
    HistoryStore history{folder.path(), platform::Calendar::withTimeZone("UTC")};
    platform::FakeSessionMonitor session;
    platform::FakeUserNotificationCenter center;
    std::shared_ptr<ravozozerir::NotificationAuthorizationCenter> authorization = test::authorizationOver(center);
    test::RecordingTelemetry telemetry;
    std::unique_ptr<WeeklyDigest> digest;
};

// Two hours over the week: upright mornings, a slouching afternoon hour.
Minutes aGoodDay()
{
    // Twenty full minutes from 09:00 and twenty from 14:00, which makes 40 minutes a day.
    Minutes minutes;
    for (int minute = 0; minute < 20; ++minute) {
        minutes[9 * 60 + minute] = seconds(50, 10, 0);
        minutes[14 * 60 + minute] = seconds(20, 0, 40);
    }
    return minutes;
}

void trackAGoodWeek(DigestRig& rig)
{
    // The six days before today, four hours in all and far above the half hour a post needs. Today
    // stays empty.
    for (int day = 1; day <= 6; ++day)
        rig.track(day, aGoodDay());
}

TEST(WeeklyDigestTest, ChecksComeThirtySecondsAfterStartEveryFifteenMinutesAndOnWaking)
{
    DigestRig rig;
    rig.digest->start();
    rig.digest->start();
    // Two and not four: the second start changes nothing.
    EXPECT_EQ(rig.loop.activeTimers(), 2u) << "the repeating timer and the launch check, once";
    rig.loop.advance(29);
    EXPECT_FALSE(rig.storedWeek());
    rig.loop.advance(1);
    EXPECT_EQ(rig.storedWeek(), "2026-W7") << "nothing tracked: the week is handled silently";

    // Clearing the key reopens the week, so that its return shows that another check ran.
    rig.defaults.remove(WeeklyDigest::sentForKey);
    // The repeating timer counts from the start, not from the launch check: 30 + 869 + 1 = 900 s.
    rig.loop.advance(869);
    EXPECT_FALSE(rig.storedWeek());
    rig.loop.advance(1);
    EXPECT_EQ(rig.storedWeek(), "2026-W7");

    rig.defaults.remove(WeeklyDigest::sentForKey);
    rig.session.emit(platform::SessionEvent::didWake);
    rig.loop.drain();
    EXPECT_EQ(rig.storedWeek(), "2026-W7");

    rig.digest->stop();
    rig.defaults.remove(WeeklyDigest::sentForKey);
    EXPECT_EQ(rig.loop.activeTimers(), 0u);
    EXPECT_EQ(rig.session.observerCount(), 0u);
    rig.session.emit(platform::SessionEvent::didWake);
    // Long enough for two more repeating checks, had the timer survived the stop.
    rig.loop.advance(2000);
    rig.digest->check(rig.loop.now());
    EXPECT_FALSE(rig.storedWeek()) << "a stopped digest checks nothing";
}

TEST(WeeklyDigestTest, TheWeekOpensAtNineOnItsFirstDay)
{
    DigestRig rig(utcDate(2026, 2, 9, 8, 59));
    trackAGoodWeek(rig);
    rig.checkNow();
    EXPECT_FALSE(rig.storedWeek());
    EXPECT_TRUE(rig.center.added.empty());

    // The launch check falls inside this minute, at 08:59:30, and still finds the week closed.
    rig.loop.advance(60);
    rig.checkNow();
    EXPECT_EQ(rig.storedWeek(), "2026-W7");
    ASSERT_EQ(rig.center.added.size(), 1u);
    const platform::NotificationRequest& request = rig.center.added[0];
    EXPECT_EQ(request.identifier, "nulva.weekly");
    EXPECT_EQ(request.content.categoryIdentifier, "NULVA_WEEKLY");
    EXPECT_EQ(request.content.sound, platform::NotificationSound::none);
    EXPECT_EQ(request.content.title, platform::Bundle::main().localizedString("notification.weekly.title"));
    EXPECT_EQ(rig.telemetry.events, std::vector<std::string>{"weekly.notified"});

    // The same week again: nothing more.
    rig.loop.advance(3600);
    // The hour just passed ran four repeating checks as well, so this is only the last of several
    // that post nothing.
    rig.checkNow();
    EXPECT_EQ(rig.center.added.size(), 1u);
}

TEST(WeeklyDigestTest, ThirtyTrackedMinutesPostAndOneSecondLessMarksTheWeekSilently)
{
    for (const std::int64_t tracked : {1800, 1799}) {
        DigestRig rig;
        Minutes minutes;
        // Twenty-nine full minutes make 1740 s; the odd minute adds the remaining 60 or 59.
        for (int minute = 0; minute < 29; ++minute)
            minutes[600 + minute] = seconds(60, 0, 0);
        minutes[700] = seconds(tracked - 29 * 60, 0, 0);
        rig.track(3, minutes);
        rig.checkNow();
        EXPECT_EQ(rig.storedWeek(), "2026-W7") << tracked;
        EXPECT_EQ(rig.center.added.size(), tracked == 1800 ? 1u : 0u) << tracked;

        // Whatever is tracked later that week.
        trackAGoodWeek(rig);
        // The launch check and the first repeating one both run here with plenty tracked. A week
        // marked silently stays silent.
        rig.loop.advance(900);
        EXPECT_EQ(rig.center.added.size(), tracked == 1800 ? 1u : 0u) << tracked;
    }
}

TEST(WeeklyDigestTest, SwitchedOffStoresNothingSoTheWeekCanStillCome)
{
    DigestRig rig;
    trackAGoodWeek(rig);
    rig.settings.setWeeklySummary(false);
    rig.checkNow();
    // Had the week been stored while the summary was off, switching it on again could not bring
    // the digest back.
    EXPECT_FALSE(rig.storedWeek());
    rig.settings.setWeeklySummary(true);
    rig.checkNow();
    EXPECT_EQ(rig.center.added.size(), 1u);
}

TEST(WeeklyDigestTest, WithoutPermissionTheWeekStaysOpenForALaterCheck)
{
    DigestRig rig;
    trackAGoodWeek(rig);
    rig.center.status = NotificationAuthorizationStatus::denied;
    rig.checkNow();
    EXPECT_FALSE(rig.storedWeek());
    // A refused check has to end, or later ones would be turned away as overlapping.
    EXPECT_FALSE(rig.digest->isChecking());
    EXPECT_TRUE(rig.center.added.empty());

    rig.center.status = NotificationAuthorizationStatus::authorized;
    // Passes the launch check at 30 s and the repeating one at 900 s: one posts, the other finds
    // the week stored.
    rig.loop.advance(900);
    EXPECT_EQ(rig.storedWeek(), "2026-W7");
    EXPECT_EQ(rig.center.added.size(), 1u);
}

TEST(WeeklyDigestTest, OneCheckAtATimeAndNoneAfterAStopWhileWaiting)
{
    DigestRig rig;
    trackAGoodWeek(rig);
    rig.digest->start();
    rig.digest->check(rig.loop.now());
    EXPECT_TRUE(rig.digest->isChecking());
    // The first check is still waiting for its permission answer, so this one returns without
    // asking again, as the single status read shows.
    rig.digest->check(rig.loop.now());
    rig.loop.drain();
    EXPECT_EQ(rig.center.statusReads, 1u);
    EXPECT_EQ(rig.center.added.size(), 1u);

    DigestRig stopped;
    trackAGoodWeek(stopped);
    stopped.digest->start();
    stopped.digest->check(stopped.loop.now());
    // The answer is still on its way when the digest stops; once delivered it may neither post nor
    // mark the week.
    stopped.digest->stop();
    stopped.loop.drain();
    EXPECT_TRUE(stopped.center.added.empty());
    EXPECT_FALSE(stopped.storedWeek());
    EXPECT_FALSE(stopped.digest->isChecking());
}

TEST(WeeklyDigestTest, ARefusedPostIsLoggedAndTheWeekStaysMarked)
{
    DigestRig rig;
    trackAGoodWeek(rig);
    rig.center.addError = "no server";
    rig.checkNow();
    EXPECT_EQ(rig.logs.messages("app"), std::vector<std::string>{"weekly notification failed: no server"});
    // A failed post uses the week up, so later checks do not try again. The telemetry event is
    // sent only for a post that succeeded.
    EXPECT_EQ(rig.storedWeek(), "2026-W7");
    EXPECT_TRUE(rig.telemetry.events.empty());
}

TEST(WeeklyDigestTest, AStoredWeekOfAnotherTypeReadsAsNone)
{
    DigestRig rig;
    trackAGoodWeek(rig);
    // An integer where a string belongs counts as no stored week; the check posts and writes the
    // proper key over it.
    rig.defaults.set(WeeklyDigest::sentForKey, std::int64_t(2026));
    rig.checkNow();
    EXPECT_EQ(rig.center.added.size(), 1u);
    EXPECT_EQ(rig.storedWeek(), "2026-W7");
}

// Counts a damaged file may hold reach no sum: such minutes are left out as the day is read, and
// the week reads as the good minutes alone.
TEST(WeeklyDigestTest, CountsNoMinuteCanHoldAreLeftOutOfTheWeek)
{
    // Adding anything positive to this would overflow a signed integer, which is undefined in C++.
    const std::int64_t most = std::numeric_limits<std::int64_t>::max();
    DigestRig good;
    trackAGoodWeek(good);
    good.checkNow();
    DigestRig damaged;
    trackAGoodWeek(damaged);
    Minutes first = aGoodDay();
    // Minute 600 is 10:00, which a good day leaves empty. Dropping the bad minute therefore gives
    // back exactly the good day, and the two bodies can be compared.
    first[600] = seconds(most, most, 0);
    damaged.track(1, first);
    Minutes second = aGoodDay();
    second[600] = seconds(0, 0, most);
    damaged.track(2, second);
    damaged.checkNow();
    ASSERT_EQ(good.center.added.size(), 1u);
    ASSERT_EQ(damaged.center.added.size(), 1u);
    EXPECT_EQ(damaged.center.added[0].content.body, good.center.added[0].content.body);
}

// Takes the key as it is, unlike the rig's track, so that a day can carry one that names no date.
DayLog dayOf(const std::string& key, const Minutes& minutes)
{
    DayLog log = DayLog::empty(key);
    for (const auto& [minute, bucket] : minutes)
        log.minutes[std::to_string(minute)] = bucket;
    return log;
}

// The score line always; the best day's weekday when its key names a date; the worst hour when
// one hour's slouching share reaches 0.1. Tracked time in minutes under an hour.
TEST(WeeklyDigestTest, TheBodyInEnglishAndGerman)
{
    test::ScopedEnv zone("TZ", "UTC");
    const platform::Calendar calendar = platform::Calendar::withTimeZone("UTC");
    // Tuesday all upright; Wednesday half slouched, at 14:00.
    const std::vector<DayLog> mixed = {dayOf("2026-02-03", {{540, seconds(2700, 0, 0)}}),
                                       dayOf("2026-02-04", {{840, seconds(1000, 0, 1000)}})};
    // Thursday only, 31 minutes, hardly a slouch.
    const std::vector<DayLog> short_ = {dayOf("2026-02-05", {{600, seconds(1500, 300, 100)}})};
    // The best day's key names no date.
    const std::vector<DayLog> unnamed = {dayOf("2026-02", {{600, seconds(2000, 0, 0)}})};
    // Mixed: 3700 of 4700 s is 78.7 %, shown as 79, and 4700 s is 1 hr 18 min with the rest cut
    // off; 14:00 is half slouched. Short: 1800 of 1900 s gives 95, and a slouching share of 100 /
    // 1900, about 0.05, is too small for a toughest hour. The escapes are no-break spaces, narrow
    // before PM and normal before the percent sign, and must match exactly.
    const struct {
        const char* language;
        const std::vector<DayLog>& days;
        const char* body;
    } rows[] = {
        {"en", mixed, "Good posture 79% of the time (1 hr, 18 min tracked). Best day: Tuesday. Toughest hour: 2\u202FPM."},
        {"de", mixed,
         "Gute Haltung 79\u00A0% der Zeit (1 Std., 18 Min. erfasst). Bester Tag: Dienstag. Schwierigste Stunde: 14 Uhr."},
        {"en", short_, "Good posture 95% of the time (31 min tracked). Best day: Thursday."},
        {"de", short_, "Gute Haltung 95\u00A0% der Zeit (31 Min. erfasst). Bester Tag: Donnerstag."},
        {"en", unnamed, "Good posture 100% of the time (33 min tracked)."},
    };
    for (const auto& row : rows) {
        InterfaceLanguage language(row.language);
        const MinuteBucket totals = StatsSummary(row.days).totals();
        // Drifting counts as good posture here. The sums become double before the division, which
        // would otherwise cut the score to 0 or 1.
        const double score = double(totals.upright + totals.drifting)
                             / double(totals.upright + totals.drifting + totals.slouching);
        EXPECT_EQ(WeeklyDigest::summaryText(row.days, score, calendar), row.body) << row.language;
    }
}

} // namespace
} // namespace nulva
