/*
 * Drives the voice and shortcut intents against a fully composed app on a virtual run loop, so
 * waits of seconds pass without real time. An intent first waits for the app to be ready and then
 * acts on the environment. Its completion writes the answer and the virtual time into an Outcome
 * that the test inspects. The usual order is to build the rig, launch it, empty its record with
 * take() if the launch's own calls would disturb the check, and then call the intent. The last
 * tests need no loop for the value itself: they check the day's score and the parsing of pause
 * lengths.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppRig.h"
#include "app/CommandLine.h"
#include "app/IntentReadiness.h"
#include "app/NulvaIntents.h"
#include "exercises/ExerciseCoordinator.h"
#include "exercises/ExerciseSession.h"
#include "platform/foundation/Bundle.h"
#include "posture/Calibrator.h"
#include "posture/DayLog.h"
#include "posture/HistoryStore.h"
#include "posture/PauseController.h"
#include "posture/PostureEngine.h"
#include "ui/style/Formatting.h"

namespace nulva::test {
namespace {

// Looks the text up in the same main bundle the intents use, so the expected dialogs hold in
// whatever language the tests run.
std::string localizedFormat(const char* key, std::vector<platform::FormatArg> args)
{
    return platform::Bundle::main().localizedFormat(key, args);
}

// The result stays empty until the completion runs, which lets a test tell "not answered yet" from
// "answered with an error".
struct Outcome {
    std::optional<IntentResult> result;
    double at = 0;
};

// The returned callback holds both arguments by reference, so the outcome and the loop must
// outlive any wait that is still pending. A second answer fails the test here instead of silently
// replacing the first one.
NulvaIntents::Completion recordInto(Outcome& outcome, platform::VirtualRunLoop& loop)
{
    return [&outcome, &loop](const IntentResult& result) {
        EXPECT_FALSE(outcome.result) << "an intent answers once";
        outcome.result = result;
        outcome.at = loop.uptime();
    };
}

// The answer must arrive inside the call itself. No timer may be left behind, since the loop is
// never advanced here.
TEST(IntentReadinessTest, ReadyAtOnceAnswersWithoutWaiting)
{
    platform::VirtualRunLoop loop;
    std::optional<bool> answer;
    IntentReadiness::wait([] { return true; }, [&](bool ready) { answer = ready; });
    EXPECT_EQ(answer, true);
    EXPECT_EQ(loop.activeTimers(), 0u);
}

// The condition counts its calls and is never true, as the incremented count starts at 1. With
// sleeps of 0.1 s, 29 of them are over at 2.95 s and no answer is due; the 30th ends at 3.0 s and
// brings the false. Advancing a further 10 s also shows that polling stops, because the count
// stays at 31.
TEST(IntentReadinessTest, PollsThirtyTimesThenGivesUp)
{
    platform::VirtualRunLoop loop;
    const double start = loop.uptime();
    int checks = 0;
    std::optional<bool> answer;
    double answeredAt = 0;
    IntentReadiness::wait([&] { return ++checks < 0; }, [&](bool ready) {
        answer = ready;
        answeredAt = loop.uptime();
    });
    loop.advance(2.95);
    EXPECT_FALSE(answer);
    loop.advance(10);
    EXPECT_EQ(answer, false);
    EXPECT_NEAR(answeredAt - start, 3.0, 1e-9);
    EXPECT_EQ(checks, 31); // at once, then after each of the 30 sleeps
}

// The flag turns true at 0.45 s, between the polls at 0.4 s and 0.5 s. That the posted callback
// runs at all proves the loop is free during the wait, and the missing answer at 0.45 s proves
// that readiness is polled and not signalled.
TEST(IntentReadinessTest, TheWaitDoesNotBlockTheLoop)
{
    platform::VirtualRunLoop loop;
    bool ready = false;
    std::optional<bool> answer;
    IntentReadiness::wait([&] { return ready; }, [&](bool value) { answer = value; });
    auto other = loop.postAfter(0.45, [&] { ready = true; });
    loop.advance(0.45);
    EXPECT_FALSE(answer);
    // The next poll, at 0.5 s.
    loop.advance(0.06);
    EXPECT_EQ(answer, true);
}

// The rig is deliberately not launched before the intent is called. Launching ends at 1.2 s, so
// the poll that sees it comes at 1.2 s or 1.3 s, depending on which timer runs first; the two
// bounds allow for both.
TEST(IntentsTest, AnIntentDuringLaunchSucceedsOnceTheAppUIIsInstalled)
{
    AppRig rig;
    const double start = rig.loop.uptime();
    Outcome outcome;
    NulvaIntents::pause(PauseLength::thirtyMinutes, recordInto(outcome, rig.loop));
    EXPECT_FALSE(outcome.result);

    auto launch = rig.loop.postAfter(1.2, [&] { rig.application.finishLaunching(); });
    rig.loop.advance(5);
    ASSERT_TRUE(outcome.result);
    EXPECT_FALSE(outcome.result->error);
    EXPECT_GE(outcome.at - start, 1.2);
    EXPECT_LE(outcome.at - start, 1.3 + 1e-9);
    EXPECT_EQ(outcome.result->dialog,
              localizedFormat("intents.pause.done %@", {title(PauseController::Duration::thirtyMinutes)}));
    // The pause counts from the moment of the answer, not from the request or from now. If the
    // answer came at 1.3 s of the 5 s advanced, 3.7 s are taken off the current time before the
    // 1800 s are added.
    EXPECT_EQ(rig.environment->pause().pausedUntil().value(), platform::Date(rig.loop.now().timeIntervalSince1970()
                                                                             - (rig.loop.uptime() - outcome.at) + 1800));
}

TEST(IntentsTest, WithoutOnboardingEveryIntentIsLockedAndChangesNothing)
{
    AppRig rig(AppRig::Options{.onboarded = false});
    rig.launch();
    const double start = rig.loop.uptime();
    // Sized up front because the callbacks keep references to the elements; growing the vector
    // later would leave them dangling.
    std::vector<Outcome> outcomes(5);
    NulvaIntents::pause(PauseLength::oneHour, recordInto(outcomes[0], rig.loop));
    NulvaIntents::resume(recordInto(outcomes[1], rig.loop));
    NulvaIntents::startNeckBreak(recordInto(outcomes[2], rig.loop));
    NulvaIntents::calibrate(recordInto(outcomes[3], rig.loop));
    NulvaIntents::todayPosture(recordInto(outcomes[4], rig.loop));
    rig.loop.advance(10);
    for (const Outcome& outcome : outcomes) {
        ASSERT_TRUE(outcome.result);
        EXPECT_EQ(outcome.result->error, NulvaIntentError(NulvaIntentError::Kind::locked));
        EXPECT_NEAR(outcome.at - start, 3.0, 1e-9);
    }
    EXPECT_EQ(rig.environment->pause().pausedUntil().value(), std::nullopt);
    EXPECT_FALSE(rig.environment->calibrator().status().value().isCapturing());
    // The error must have a real text: getting the key back would mean that no translation was
    // found.
    EXPECT_NE(NulvaIntentError(NulvaIntentError::Kind::locked).localizedMessage(), "intents.error.locked");
}

// After launch the intents answer within the call, so the loop never advances and the expiry can
// be compared exactly, both in the live value and in the stored default.
TEST(IntentsTest, PauseAndResume)
{
    AppRig rig;
    rig.launch();
    Outcome paused;
    NulvaIntents::pause(defaultPauseLength, recordInto(paused, rig.loop));
    ASSERT_TRUE(paused.result);
    EXPECT_EQ(rig.environment->pause().pausedUntil().value(), rig.loop.now() + 3600.0);
    EXPECT_EQ(rig.defaults.date(PauseController::pausedUntilKey), rig.loop.now() + 3600.0);

    Outcome resumed;
    NulvaIntents::resume(recordInto(resumed, rig.loop));
    ASSERT_TRUE(resumed.result);
    EXPECT_EQ(resumed.result->dialog, platform::Bundle::main().localizedString("intents.resume.done"));
    EXPECT_EQ(rig.environment->pause().pausedUntil().value(), std::nullopt);
}

// The refusal has to come before any visible effect: no status item call, no activation of the app
// and no capture.
TEST(IntentsTest, CalibrateWithoutHeadMotionFailsBeforeAnythingOpens)
{
    AppRig rig(AppRig::Options{.motionAuthorization = 2});
    rig.launch();
    // Empties what the launch recorded, so that the later take() shows only what the intent did.
    rig.take();
    Outcome outcome;
    NulvaIntents::calibrate(recordInto(outcome, rig.loop));
    ASSERT_TRUE(outcome.result);
    EXPECT_EQ(outcome.result->error, NulvaIntentError(NulvaIntentError::Kind::noAirPods));
    EXPECT_TRUE(rig.take().empty());
    EXPECT_EQ(rig.appPort.activations, 0);
    EXPECT_FALSE(rig.environment->calibrator().status().value().isCapturing());
}

// The record is compared in order: the popover must be open before it is routed home.
TEST(IntentsTest, CalibrateOpensThePopoverHomeThenStartsTheCalibrator)
{
    AppRig rig;
    rig.launch();
    rig.take();
    Outcome outcome;
    NulvaIntents::calibrate(recordInto(outcome, rig.loop));
    ASSERT_TRUE(outcome.result);
    EXPECT_FALSE(outcome.result->error);
    EXPECT_EQ(rig.take(), (Record{"statusItem.showPopover", "statusItem.goHome"}));
    EXPECT_EQ(rig.appPort.activations, 1);
    EXPECT_TRUE(rig.environment->calibrator().status().value().isCapturing());

    // Shown already: only routed home.
    rig.environment->calibrator().cancel();
    NulvaIntents::calibrate([](const IntentResult&) {});
    EXPECT_EQ(rig.take(), (Record{"statusItem.goHome"}));
}

// Calibration does not depend on the popover, so it starts even when there is nothing to open it
// from. The break intent still reports success.
TEST(IntentsTest, WithoutAStatusButtonCalibrateStillStartsAndTheBreakDoesNothing)
{
    AppRig rig(AppRig::Options{.statusButton = false});
    rig.launch();
    rig.take();
    NulvaIntents::calibrate([](const IntentResult&) {});
    EXPECT_TRUE(rig.take().empty());
    EXPECT_TRUE(rig.environment->calibrator().status().value().isCapturing());

    Outcome outcome;
    NulvaIntents::startNeckBreak(recordInto(outcome, rig.loop));
    ASSERT_TRUE(outcome.result);
    EXPECT_FALSE(outcome.result->error);
    // The button-less item is still the delegate's status item: it is asked, and does nothing.
    EXPECT_EQ(rig.take(), (Record{"statusItem.startBreak"}));
}

// With the real coordinator in place of the recording one, the intent must leave a session in its
// countdown and the engine told that an exercise is running.
TEST(IntentsTest, StartNeckBreakCountsDownWithTheRealCoordinator)
{
    AppRig rig(AppRig::Options{.realExercises = true});
    rig.launch();
    Outcome outcome;
    NulvaIntents::startNeckBreak(recordInto(outcome, rig.loop));
    ASSERT_TRUE(outcome.result);
    EXPECT_FALSE(outcome.result->error);
    ExerciseCoordinator* coordinator = rig.environment->exerciseCoordinator();
    ASSERT_NE(coordinator, nullptr);
    ASSERT_TRUE(coordinator->hasSession());
    EXPECT_EQ(coordinator->session().value()->phase().value(), ExerciseSession::Phase::countdown);
    EXPECT_TRUE(rig.environment->engine().isExercising());
}

// Spreads the counts over two minutes so the score has to be summed across buckets. Up to 60 of
// upright go into minute 600; the remainder, with all drifting and slouching, goes into 601. For
// 30/15/15, minute 600 holds 30 upright and 601 holds 0/15/15. The second bucket may exceed 60, as
// with 10/0/70.
DayLog dayWith(std::int64_t upright, std::int64_t drifting, std::int64_t slouching)
{
    DayLog day;
    day.day = "2026-12-08";
    MinuteBucket first;
    first.upright = std::min<std::int64_t>(upright, 60);
    day.minutes["600"] = first;
    MinuteBucket rest;
    rest.upright = upright - first.upright;
    rest.drifting = drifting;
    rest.slouching = slouching;
    day.minutes["601"] = rest;
    return day;
}

// A score needs at least 60 tracked in total: 59 gives none, and the value is then 0. Drifting
// counts in favour, so 30/15/15 gives 45 of 60, which is 75. The load is rounded and capped at
// 100%: 0.999 and 1.3 both read "100%".
TEST(IntentsTest, TodaysValueAndDialog)
{
    const struct {
        std::int64_t upright, drifting, slouching;
        double load;
        int value;
        const char* percent; // nullptr: too little tracked for a score
        const char* loadText;
    } rows[] = {
        {59, 0, 0, 0.2, 0, nullptr, "20%"},
        {30, 0, 29, 0.2, 0, nullptr, "20%"},
        {60, 0, 0, 0.2, 100, "100%", "20%"},
        {30, 15, 15, 1.3, 75, "75%", "100%"},
        {10, 0, 70, 0.999, 13, "13%", "100%"}, // 0.125: halves away from zero, text and value agree
        {0, 0, 60, 0.0, 0, "0%", "0%"},
    };
    for (const auto& row : rows) {
        const IntentResult result = NulvaIntents::today(dayWith(row.upright, row.drifting, row.slouching), row.load);
        EXPECT_EQ(result.value, row.value) << row.upright << "/" << row.drifting << "/" << row.slouching;
        const std::string expected = row.percent
            ? localizedFormat("intents.today.done %@ %@", {std::string(row.percent), std::string(row.loadText)})
            : localizedFormat("intents.today.none %@", {std::string(row.loadText)});
        EXPECT_EQ(result.dialog, expected);
        EXPECT_FALSE(result.error);
    }
}

// Goes through the environment instead of passing a day in: the minute is written to the history
// and the load is set and then published before the intent reads them. A load of 1.3 again shows
// as 100%.
TEST(IntentsTest, TodayReadsTheLiveDayAndLoad)
{
    AppRig rig;
    rig.launch();
    rig.environment->history().modifyToday([](DayLog& day) { day.minutes["600"].upright = 60; });
    rig.environment->engine().neck().load = 1.3;
    rig.environment->engine().publishLoad(true);
    Outcome outcome;
    NulvaIntents::todayPosture(recordInto(outcome, rig.loop));
    ASSERT_TRUE(outcome.result);
    EXPECT_EQ(outcome.result->value, 100);
    EXPECT_EQ(outcome.result->dialog,
              localizedFormat("intents.today.done %@ %@", {std::string("100%"), std::string("100%")}));
}

// Raw values must match to the character. Other case, a trailing space or a newline gives nullopt
// rather than a near match.
TEST(PauseLengthTest, AcceptsExactlyItsThreeRawValues)
{
    for (PauseLength length : allPauseLengths())
        EXPECT_EQ(pauseLengthFromRaw(rawValue(length)), length);
    for (const char* raw : {"", "OneHour", "oneHour ", "thirty", "untiltomorrow", "1h", "oneHour\n"})
        EXPECT_EQ(pauseLengthFromRaw(raw), std::nullopt) << raw;
    EXPECT_EQ(displayKey(PauseLength::untilTomorrow), "intents.pause.untilTomorrow");
    EXPECT_EQ(defaultPauseLength, PauseLength::oneHour);
}

} // namespace
} // namespace nulva::test
