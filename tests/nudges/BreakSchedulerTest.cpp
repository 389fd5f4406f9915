/*
 * Runs the break scheduler on a virtual clock. A test sets load and posture state on the scripted
 * engine, evaluates by hand or starts the scheduler and advances the loop, then compares the list
 * of callback events. An episode starts when the load reaches the level's threshold, asks for a
 * notification and once more 1200 s later, and ends below a lower end value, on a taken break or
 * on a snooze. The dates of the last break and of the snooze are kept in the defaults, so a second
 * make() shows what survives a restart.
 */
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "nudges/BreakScheduler.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/StringFormat.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "platform/workspace/FakeWorkspace.h"
#include "posture/MeetingMonitor.h"
#include "posture/PostureSettings.h"
#include "tests/nudges/NudgeFakes.h"

namespace nulva {
namespace {

using test::RecordingTelemetry;
using test::ScriptedEngine;

// The scheduler over a scripted engine and real settings and quiet-time monitor on in-memory
// defaults; its callbacks write to one list.
class SchedulerRig {
public:
    SchedulerRig() { make(); }

    // A new scheduler over the same defaults, as at a restart of the program.
    void make()
    {
        // The old scheduler has to be gone before the new one is built. Plain assignment would
        // destroy it only afterwards, and two schedulers would briefly share the same settings,
        // monitor and defaults.
        scheduler.reset();
        auto made = std::make_unique<ScriptedEngine>();
        // Ownership moves into the scheduler, so the raw pointer is taken first. It is valid until
        // the next make(); don't keep a copy across a restart.
        engine = made.get();
        scheduler = std::make_unique<BreakScheduler>(std::move(made), settings, meeting, &telemetry);
        scheduler->onDueChange = [this](bool due) { events.push_back(due ? "due true" : "due false"); };
        scheduler->onNotify = [this](double load) { events.push_back(platform::strprintf("notify %.2f", load)); };
        scheduler->onWithdraw = [this] { events.push_back("withdraw"); };
        scheduler->breakInProgress = [this] { return inProgress; };
    }

    // Load and state, then one evaluation now.
    void evaluate(double load, PostureState state = PostureState::upright)
    {
        // On a started scheduler these assignments would also feed its own throttled evaluation,
        // so the tests that call evaluate() leave the scheduler unstarted.
        engine->loadValue = load;
        engine->stateValue = state;
        scheduler->evaluateBreak(loop.now());
    }

    std::vector<std::string> take() { return std::exchange(events, {}); }

    platform::VirtualRunLoop loop;
    platform::CapturingLogSink logs;
    platform::UserDefaults defaults;
    // Members are built from top to bottom: settings needs defaults, and meeting needs settings.
    // Keep this order.
    PostureSettings settings{defaults};
    MeetingMonitor meeting{settings, std::make_shared<platform::FakeWorkspace>()};
    RecordingTelemetry telemetry;
    bool inProgress = false;
    ScriptedEngine* engine = nullptr;
    std::unique_ptr<BreakScheduler> scheduler;
    std::vector<std::string> events;
};

const auto quietReason = MeetingMonitor::Reason::call("Meet");

// First match wins: what ends an episode, what leaves it alone, what starts one.
TEST(BreakSchedulerTest, EvaluationFollowsTheRulesInOrder)
{
    struct Row {
        const char* name;
        BreakLevel level;
        bool dueBefore;
        PostureState state;
        double load;
        bool inProgress;
        // Seconds before now, so a negative value puts the last break in the future; empty means
        // no date is stored.
        std::optional<double> lastBreakAgo;
        std::optional<double> snoozedAhead;
        bool dueAfter;
    };
    // Limits are tested from both sides: 0.69 and 0.70 at the normal threshold, 0.50 and 0.49 at
    // its end value, 1199 and 1200 s after a break. A break dated 5000 s ahead gives an elapsed
    // time of -5000 s, less than 1200, and so starts none. NaN compares false with any limit; its
    // row pins that such a load ends a due break.
    const Row rows[] = {
        {"exercising ends", BreakLevel::normal, true, PostureState::exercising, 1.0, false, {}, {}, false},
        {"paused ends", BreakLevel::normal, true, PostureState::paused, 1.0, false, {}, {}, false},
        {"a session ends", BreakLevel::normal, true, PostureState::upright, 1.0, true, {}, {}, false},
        {"a session keeps one from starting", BreakLevel::normal, false, PostureState::slouching, 1.0, true, {}, {},
         false},
        {"away keeps a due break", BreakLevel::normal, true, PostureState::away, 0.0, false, {}, {}, true},
        {"learning starts none", BreakLevel::normal, false, PostureState::learning, 1.0, false, {}, {}, false},
        {"not connected starts none", BreakLevel::normal, false, PostureState::notConnected, 1.0, false, {}, {},
         false},
        {"below the threshold", BreakLevel::normal, false, PostureState::upright, 0.69, false, {}, {}, false},
        {"at the threshold", BreakLevel::normal, false, PostureState::upright, 0.70, false, {}, {}, true},
        {"drifting counts", BreakLevel::early, false, PostureState::drifting, 0.55, false, {}, {}, true},
        {"late waits longer", BreakLevel::late, false, PostureState::slouching, 0.84, false, {}, {}, false},
        {"the end value keeps it", BreakLevel::normal, true, PostureState::upright, 0.50, false, {}, {}, true},
        {"below the end value", BreakLevel::normal, true, PostureState::upright, 0.49, false, {}, {}, false},
        {"a break 1199 s ago", BreakLevel::normal, false, PostureState::upright, 1.0, false, 1199.0, {}, false},
        {"a break 1200 s ago", BreakLevel::normal, false, PostureState::upright, 1.0, false, 1200.0, {}, true},
        {"a break dated ahead", BreakLevel::normal, false, PostureState::upright, 1.0, false, -5000.0, {}, false},
        {"snoozed", BreakLevel::normal, false, PostureState::upright, 1.0, false, {}, 1.0, false},
        {"a snooze does not end a due break", BreakLevel::normal, true, PostureState::upright, 1.0, false, {}, 600.0,
         true},
        {"a load that is not a number", BreakLevel::normal, true, PostureState::upright, std::nan(""), false, {}, {},
         false},
    };
    for (const Row& row : rows) {
        SchedulerRig rig;
        rig.settings.setBreakLevel(row.level);
        // The rig's first scheduler was built over empty defaults. The dates are written now, and
        // make() then builds the scheduler under test over them.
        if (row.lastBreakAgo)
            rig.defaults.set(BreakScheduler::lastRoutineAtKey, rig.loop.now() - *row.lastBreakAgo);
        if (row.snoozedAhead)
            rig.defaults.set(BreakScheduler::snoozedUntilKey, rig.loop.now() + *row.snoozedAhead);
        rig.make();
        // Puts the episode in place without the rules, so a row can begin due in a combination
        // that evaluation would not start.
        if (row.dueBefore)
            rig.scheduler->setDue(true);
        rig.inProgress = row.inProgress;
        rig.evaluate(row.load, row.state);
        EXPECT_EQ(rig.scheduler->isDue().value(), row.dueAfter) << row.name;
    }
}

// threshold - 0.2 is 0.35000000000000003 at early: the table's end values hold exactly.
TEST(BreakSchedulerTest, ALoadOfExactlyTheEndValueKeepsTheBreakAtEveryLevel)
{
    const struct {
        BreakLevel level;
        double threshold;
        double end;
    } rows[] = {
        {BreakLevel::early, 0.55, 0.35},
        {BreakLevel::normal, 0.70, 0.50},
        {BreakLevel::late, 0.85, 0.65},
    };
    for (const auto& row : rows) {
        SchedulerRig rig;
        rig.settings.setBreakLevel(row.level);
        // One rig goes up and then down: after the start the load may fall by 0.20 before the
        // episode ends, so a load wavering around the threshold doesn't switch the suggestion on
        // and off.
        rig.evaluate(row.threshold);
        ASSERT_TRUE(rig.scheduler->isDue().value()) << row.threshold;
        rig.evaluate(row.end);
        EXPECT_TRUE(rig.scheduler->isDue().value()) << row.end;
        // The largest double below the end value. With an end value of 0.35000000000000003, the
        // load of 0.35 above would already have ended the break.
        rig.evaluate(std::nextafter(row.end, 0.0));
        EXPECT_FALSE(rig.scheduler->isDue().value()) << row.end;
    }
}

TEST(BreakSchedulerTest, AnEpisodeNotifiesAtItsStartAndOnceMoreAfterTwentyMinutes)
{
    SchedulerRig rig;
    rig.evaluate(0.8);
    EXPECT_EQ(rig.take(), (std::vector<std::string>{"due true", "notify 0.80"}));
    EXPECT_EQ(rig.telemetry.events, std::vector<std::string>{"suggestion.shown"});

    // The wait counts from the first notification: 1199 s is too early, one second more makes
    // 1200, and the reminder carries the load of that moment.
    rig.loop.advance(1199);
    rig.evaluate(0.9);
    EXPECT_TRUE(rig.take().empty());
    rig.loop.advance(1);
    rig.evaluate(0.9);
    EXPECT_EQ(rig.take(), std::vector<std::string>{"notify 0.90"});
    // Far more than another 1200 s, so it is the limit of two per episode that holds back a third,
    // not the time.
    rig.loop.advance(5000);
    rig.evaluate(0.9);
    EXPECT_TRUE(rig.take().empty()) << "never a third";
    EXPECT_EQ(rig.scheduler->notificationsSent(), 2);
}

// Refused requests neither count nor stamp, so each evaluation asks again.
TEST(BreakSchedulerTest, ARequestTheGatesRefuseIsAskedAgainAtEachEvaluation)
{
    SchedulerRig rig;
    rig.settings.setBreakNotifications(false);
    rig.evaluate(0.8);
    EXPECT_EQ(rig.take(), std::vector<std::string>{"due true"});
    EXPECT_EQ(rig.scheduler->notificationsSent(), 0);
    EXPECT_FALSE(rig.scheduler->lastNotifiedAt());

    // A due break in state away keeps going but asks for nothing.
    rig.settings.setBreakNotifications(true);
    rig.evaluate(0.8, PostureState::away);
    EXPECT_TRUE(rig.take().empty());
    // No time has passed since the refusals. Had one of them been stamped, this request would have
    // had to wait 1200 s.
    rig.evaluate(0.8, PostureState::drifting);
    EXPECT_EQ(rig.take(), std::vector<std::string>{"notify 0.80"});
}

TEST(BreakSchedulerTest, SwitchingNotificationsOnAsksAtOnceAndSwitchingOffOnlyWithdraws)
{
    SchedulerRig rig;
    rig.settings.setBreakNotifications(false);
    rig.scheduler->start();
    rig.engine->loadValue = 0.8;
    rig.loop.advance(2);
    EXPECT_EQ(rig.take(), std::vector<std::string>{"due true"});

    // The clock is not advanced from here on, so the switch itself brings the request and not the
    // passing of time.
    rig.settings.setBreakNotifications(true);
    EXPECT_TRUE(rig.take().empty()) << "queued, not inside the setting's change";
    rig.loop.drain();
    EXPECT_EQ(rig.take(), std::vector<std::string>{"notify 0.80"});

    // Switching off acts inside the change, without a drain. It takes back the notification but
    // leaves the break due and the count at 1.
    rig.settings.setBreakNotifications(false);
    EXPECT_EQ(rig.take(), std::vector<std::string>{"withdraw"});
    EXPECT_TRUE(rig.scheduler->isDue().value());
    EXPECT_EQ(rig.scheduler->notificationsSent(), 1);

    // On again, but this episode was notified already: nothing is queued.
    rig.settings.setBreakNotifications(true);
    rig.loop.drain();
    EXPECT_TRUE(rig.take().empty());
}

TEST(BreakSchedulerTest, QuietTimeHoldsTheNotificationUntilItEnds)
{
    SchedulerRig rig;
    rig.scheduler->start();
    rig.meeting.reason = quietReason;
    rig.engine->loadValue = 0.8;
    rig.loop.advance(2);
    EXPECT_EQ(rig.take(), std::vector<std::string>{"due true"});

    // Another reason is still quiet time.
    rig.meeting.reason = MeetingMonitor::Reason::fullScreen();
    rig.loop.drain();
    EXPECT_TRUE(rig.take().empty());

    // The clock stands still here too: the end of quiet time asks by itself, without waiting for a
    // new load or state.
    rig.meeting.reason = std::nullopt;
    rig.loop.drain();
    EXPECT_EQ(rig.take(), std::vector<std::string>{"notify 0.80"});
}

TEST(BreakSchedulerTest, SettingDueTwiceDoesNothingTheSecondTime)
{
    SchedulerRig rig;
    rig.engine->loadValue = 0.7;
    rig.scheduler->setDue(true);
    EXPECT_EQ(rig.logs.messages("exercise"), std::vector<std::string>{"break due=true load=0.700000"});
    // Brings the episode to its two notifications, so a count restarted by the second setDue(true)
    // would show.
    rig.loop.advance(1200);
    rig.evaluate(0.7);
    EXPECT_EQ(rig.scheduler->notificationsSent(), 2);
    rig.take();

    rig.scheduler->setDue(true);
    EXPECT_TRUE(rig.take().empty());
    EXPECT_EQ(rig.logs.messages("exercise").size(), 1u);
    EXPECT_EQ(rig.telemetry.events, std::vector<std::string>{"suggestion.shown"});
    EXPECT_EQ(rig.scheduler->notificationsSent(), 2) << "the count is not reset";

    rig.scheduler->setDue(false);
    EXPECT_EQ(rig.take(), (std::vector<std::string>{"due false", "withdraw"}));
    EXPECT_EQ(rig.logs.messages("exercise").back(), "break due=false load=0.700000");
    EXPECT_FALSE(rig.scheduler->lastNotifiedAt());
}

// At most one evaluation per 2 s, with the values of the end of the interval.
TEST(BreakSchedulerTest, EvaluationsAreThrottledToTheLatestValues)
{
    SchedulerRig rig;
    rig.engine->loadValue = 0.9;
    rig.scheduler->start();
    rig.scheduler->start();
    rig.loop.drain();
    EXPECT_EQ(rig.take(), (std::vector<std::string>{"due true", "notify 0.90"})) << "the first within one interval";

    rig.scheduler->setDue(false);
    rig.loop.advance(2);
    rig.engine->loadValue = 0.3;
    rig.loop.drain();
    rig.take();
    // A spike inside the interval that is gone at its end starts nothing.
    rig.loop.advance(0.5);
    rig.engine->loadValue = 0.95;
    rig.loop.advance(0.5);
    rig.engine->loadValue = 0.3;
    rig.loop.advance(1.0);
    EXPECT_TRUE(rig.take().empty());

    // 0.8 arrives at 4.5 s, but the last evaluation was at 4.0 s. At 5.9 s nothing has happened
    // yet; at 6.0 s the interval is over and the break starts.
    rig.loop.advance(0.5);
    rig.engine->loadValue = 0.8;
    rig.loop.advance(1.4);
    EXPECT_TRUE(rig.take().empty()) << "not before the interval ends";
    rig.loop.advance(0.1);
    EXPECT_EQ(rig.take(), (std::vector<std::string>{"due true", "notify 0.80"}));

    rig.scheduler->cancelSubscriptions();
    EXPECT_FALSE(rig.scheduler->isStarted());
    // Paused would end a due break at the next evaluation, yet two whole intervals pass and the
    // flag stays.
    rig.engine->stateValue = PostureState::paused;
    rig.loop.advance(4);
    EXPECT_TRUE(rig.scheduler->isDue().value()) << "nothing evaluates once cancelled";
}

TEST(BreakSchedulerTest, ASnoozeHoldsAcrossARestartAndIsDroppedOnceOver)
{
    SchedulerRig rig;
    // The virtual clock moves only when a test advances it, so this is also the moment of the
    // snooze, and the stored end lies exactly 1200 s later.
    const platform::Date snoozedAt = rig.loop.now();
    rig.evaluate(0.8);
    rig.scheduler->snoozeBreak();
    EXPECT_EQ(rig.take(), (std::vector<std::string>{"due true", "notify 0.80", "due false", "withdraw"}));
    EXPECT_EQ(rig.telemetry.events, (std::vector<std::string>{"suggestion.shown", "suggestion.later"}));
    EXPECT_EQ(rig.defaults.date(BreakScheduler::snoozedUntilKey), snoozedAt + 1200);

    rig.loop.advance(600);
    rig.make();
    rig.evaluate(1.0);
    EXPECT_FALSE(rig.scheduler->isDue().value());
    // Exactly 1200 s after the snooze: its end moment no longer holds the break back.
    rig.loop.advance(600);
    rig.evaluate(1.0);
    EXPECT_TRUE(rig.scheduler->isDue().value());

    // Now 1201 s: a scheduler made here finds the stored end in the past and reports no snooze.
    rig.loop.advance(1);
    rig.make();
    EXPECT_FALSE(rig.scheduler->snoozedUntil());
    EXPECT_TRUE(rig.defaults.contains(BreakScheduler::snoozedUntilKey)) << "the stale key stays";
}

TEST(BreakSchedulerTest, StoredValuesOfTheWrongTypeReadAsAbsent)
{
    SchedulerRig rig;
    // A string where a date belongs, and below it a plain number of seconds. Read as a date, that
    // number would lie 600 s ahead and hold the break back, so the due break at the end shows it
    // was ignored.
    rig.defaults.set(BreakScheduler::lastRoutineAtKey, std::string("yesterday"));
    rig.defaults.set(BreakScheduler::snoozedUntilKey, (rig.loop.now() + 600).timeIntervalSince1970());
    rig.make();
    EXPECT_FALSE(rig.scheduler->lastBreakAt());
    EXPECT_FALSE(rig.scheduler->snoozedUntil());
    rig.evaluate(0.8);
    EXPECT_TRUE(rig.scheduler->isDue().value());
}

// Also when no break was due: the working time starts again.
TEST(BreakSchedulerTest, ATakenBreakRestartsTheWorkingTimeAndHoldsTheNextSuggestion)
{
    SchedulerRig rig;
    rig.scheduler->recordBreakTaken();
    EXPECT_EQ(rig.engine->restarts, 1);
    EXPECT_EQ(rig.defaults.date(BreakScheduler::lastRoutineAtKey), rig.loop.now());
    EXPECT_TRUE(rig.take().empty());

    // After 1000 s even full load is held back; at 1200 s the wait is over, the same limit as in
    // the table of rules.
    rig.loop.advance(1000);
    rig.evaluate(1.0);
    EXPECT_FALSE(rig.scheduler->isDue().value());
    rig.loop.advance(200);
    rig.evaluate(1.0);
    EXPECT_EQ(rig.take(), (std::vector<std::string>{"due true", "notify 1.00"}));

    rig.scheduler->recordBreakTaken();
    EXPECT_EQ(rig.take(), (std::vector<std::string>{"due false", "withdraw"}));
    EXPECT_EQ(rig.engine->restarts, 2);
}

} // namespace
} // namespace nulva
