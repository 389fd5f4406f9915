/*
 * Drives one exercise session through its phases on a simulated clock and checks phase, cues, log,
 * engine progress and record at each turn. A run goes from countdown to centring, moving, holding
 * and done, then on to the next step or to finished; steps by the clock skip the centring. The
 * tests feed head samples or let bare time pass, often stopping just short of a limit and then
 * just past it. Pause, skip, stop and lost headphones cut into that path, and tables of cases try
 * them from many phases. The last tests feed raw samples and drop a running session.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SessionFixture.h"
#include "exercises/PlayerState.h"
#include "platform/foundation/StringFormat.h"
#include "platform/motion/FakeHeadphoneMotionManager.h"
#include "posture/MotionHub.h"
#include "posture/PostureEngine.h"
#include "tests/posture/FakeMotionSource.h"

namespace nulva::test {
namespace {

using Kind = StepTarget::Kind;

class ExerciseSessionTest : public SessionFixture {};

// ---- Start and countdown ----

TEST_F(ExerciseSessionTest, StartTakesTheHubAndTheEngineThenCountsDown)
{
    prepare();
    rig.setLoad(0.6);
    // Users are compared with the count before the start, so other holders of the hub do not
    // matter.
    const int users = rig.posture.hub.users();
    session->startSession();

    EXPECT_TRUE(session->isActive());
    EXPECT_TRUE(session->holdsHub());
    EXPECT_EQ(rig.posture.hub.users(), users + 1);
    EXPECT_TRUE(rig.posture.engine.isExercising());
    // Zero progress is present, not absent: it marks an exercise that has begun, while an empty
    // value means that none is running.
    EXPECT_EQ(rig.posture.engine.exerciseProgress().value(), std::optional<double>(0.0));
    ASSERT_EQ(rig.telemetry.events.size(), 1u);
    EXPECT_EQ(rig.telemetry.events[0].first, "routine.start");
    EXPECT_EQ(rig.telemetry.events[0].second,
        (TelemetrySink::Properties{{"routine", std::string("neckBreak")}, {"timedOnly", false}}));
    EXPECT_DOUBLE_EQ(session->loadBefore(), 0.6);
    EXPECT_EQ(phase(), Phase::countdown);
    EXPECT_EQ(rig.speech.spoken, std::vector<std::string>{"cue.getReady"});

    session->startSession(); // running: nothing
    EXPECT_EQ(rig.posture.hub.users(), users + 1);
    EXPECT_EQ(rig.telemetry.events.size(), 1u);

    std::vector<int> shown;
    // The sink is attached after the start and the list still has to begin with 3, because
    // subscribing hands over the current value. The returned watch must stay alive for the later
    // values to arrive.
    auto watch = session->countdownRemaining().sink([&shown](int n) { shown.push_back(n); });
    // The two holds end at 2.95 s and 3.05 s, one on each side of the 3 s limit.
    hold(rest, 2.95);
    EXPECT_EQ(phase(), Phase::countdown);
    hold(rest, 0.1);
    EXPECT_EQ(phase(), Phase::centering) << "the countdown lasts 3 s";
    EXPECT_EQ(shown, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(spoken("cue.lookDown"), 0u) << "spoken once centred";
    center();
    EXPECT_EQ(phase(), Phase::moving);
    EXPECT_EQ(spoken("cue.lookDown"), 1u);
}

TEST(ExerciseSessionStartTest, WithoutPermissionTheHubIsLeftAloneAndTheClockRuns)
{
    SessionDriver d;
    d.rig.posture.sensor->setAuthorizationStatus(2);
    // The hub has to look at the changed status before the session starts, since the start decides
    // between measuring and the clock.
    d.rig.posture.hub.refreshAuthorization();
    d.start(routineOf({StepTarget::down(25)}), false);
    EXPECT_FALSE(d.session->holdsHub());
    EXPECT_EQ(d.rig.posture.hub.users(), 0);
    EXPECT_TRUE(d.session->isTimedOnly().value());
    EXPECT_EQ(d.rig.telemetry.events[0].second.at("timedOnly"), TelemetrySink::Value(true));
    // The parts are the countdown, a clock step of 2 s lead and 3 s hold, and the short wait after
    // a completed step, each with a little to spare.
    d.tickFor(3.05 + 5.0 + 0.7);
    EXPECT_EQ(d.phase(), Phase::finished);
    const auto day = d.rig.dayFile();
    ASSERT_TRUE(day);
    ASSERT_EQ(day->routines.size(), 1u);
    EXPECT_EQ(day->routines[0].repsDone, 1);
}

// ---- Centring ----

TEST(ExerciseSessionCenteringTest, TheZeroFollowsTheBaselineAndTheTarget)
{
    // Negative pitch is down. A head resting at -20 with the target below waits 12 s for the
    // wearer to come back up and then takes the baseline, 0, as its zero. With the target above, 5
    // s are enough and the rest itself, -20, becomes the zero. At -14 the head is near enough for
    // the baseline to be taken after 0.5 s.
    const struct {
        const char* name;
        StepTarget target;
        bool baseline;
        double rest;
        double after; // seconds from the step's begin
        double zero;
    } cases[] = {
        {"down below the baseline waits for it", StepTarget::down(25), true, -20, 12, 0},
        {"up below the baseline takes the rest", StepTarget::up(15), true, -20, 5, -20},
        {"up above the baseline waits for it", StepTarget::up(15), true, 20, 12, 0},
        {"down above the baseline takes the rest", StepTarget::down(25), true, 20, 5, 20},
        {"diagonal above the baseline", StepTarget::diagonal(30, 20, Side::either), true, 20, 5, 20},
        {"level waits and takes the rest", StepTarget::level(), true, -20, 12, -20},
        {"tilt takes the rest", StepTarget::tilt(20, Side::either), true, -20, 5, -20},
        {"near the baseline", StepTarget::down(25), true, -14, 0.5, 0},
        {"no baseline", StepTarget::down(25), false, -20, 0.5, -20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SessionDriver d;
        d.prepare(routineOf({c.target}));
        // The baseline is dropped after the preparation and before the start, so the step has only
        // the resting attitude to take as its zero.
        if (!c.baseline)
            d.rig.posture.calibration.forget();
        d.session->startSession();
        const HeadAttitude head{c.rest, 0, 0};
        // Both calls return the moment the phase was seen or nothing at all. The limits leave room
        // for the 3 s countdown and for the longest centring, 12 s.
        const std::optional<double> began = d.holdUntil(Phase::centering, head, 3.2);
        ASSERT_TRUE(began);
        const std::optional<double> centred = d.holdUntil(Phase::moving, head, 13);
        ASSERT_TRUE(centred);
        // Both moments are seen at the next sample, 0.01 s apart.
        EXPECT_GE(*centred - *began, c.after - 0.011);
        EXPECT_LE(*centred - *began, c.after + 0.12);
        // The line carries both angles with one decimal, for the first case rest=-20.0 and
        // zero=0.0.
        EXPECT_TRUE(d.logged(platform::strprintf("lookDownUp#0 centered rest=%.1f zero=%.1f", c.rest, c.zero)))
            << d.rig.exerciseLog().back();
        // The quick cases centre in 0.5 s and need no reminder. The 2 only separates them from the
        // 5 s and 12 s cases; it is not the session's own limit.
        EXPECT_EQ(d.spoken("cue.center"), c.after > 2 ? 1u : 0u);
        EXPECT_EQ(d.spoken("cue.step"), 1u) << "the step's cue once centred";
        // Whatever zero was chosen, the relative attitude shown at the moment of centring starts
        // from nothing.
        EXPECT_EQ(d.session->relative().value(), HeadAttitude{});
    }
}

TEST_F(ExerciseSessionTest, AHeadNeverStillIsAskedToCentreOnce)
{
    start(routineOf({StepTarget::down(25)}));
    passCountdown();
    // Sweeping up and down at 30 degrees a second.
    double pitch = 0;
    double direction = 1;
    // The sweep lasts 30 s, well beyond the 12 s of the longest centring in the table above, so
    // passing time alone must not centre a moving head.
    for (int i = 0; i < 3000; ++i) {
        pitch += direction * 0.3;
        if (std::fabs(pitch) >= 20)
            direction = -direction;
        hold(HeadAttitude{pitch, 0, 0}, 0.01);
    }
    EXPECT_EQ(phase(), Phase::centering);
    EXPECT_EQ(spoken("cue.center"), 1u);
    EXPECT_EQ(spoken("cue.step"), 0u);
}

// ---- Holding ----

TEST(ExerciseSessionHoldTest, ShortSpellsOffTargetKeepTheHoldAndItsClock)
{
    // The two spells lie on either side of the longest absence that a hold survives.
    const struct {
        double off;
        bool kept;
    } cases[] = {{0.3, true}, {0.4, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.off);
        SessionDriver d;
        d.start(routineOf({StepTarget::down(25), StepTarget::down(25)}));
        d.passCountdown();
        d.center();
        const std::optional<double> reached = d.holdUntil(Phase::holding, d.down, 0.2);
        ASSERT_TRUE(reached);
        d.hold(d.down, 1.0);
        std::vector<Phase> phases;
        // Subscribing delivers the current phase first, which is holding; dropping it leaves only
        // the changes made by the spell and what follows.
        auto watch = d.session->phase().publisher().dropFirst().sink([&phases](Phase p) { phases.push_back(p); });
        d.hold(d.rest, c.off);
        const double back = d.rig.loop.uptime();
        // Progress falls to zero exactly when the spell was too long, so the two sides must agree.
        EXPECT_EQ(d.session->holdProgress().value() == 0, !c.kept);
        const std::optional<double> done = d.holdUntil(Phase::done, d.down, 4);
        ASSERT_TRUE(done);
        // A kept hold still ends 3 s after the target was first reached: after 1.0 s on target and
        // 0.3 s off, 1.7 s remain. A lost one needs the full 3 s from the return.
        const double expected = (c.kept ? *reached : back) + 3;
        EXPECT_NEAR(*done, expected, 0.05);
        // The first change tells the cases apart: a kept hold goes straight to done, a lost one
        // falls back to moving.
        EXPECT_EQ(phases.front(), c.kept ? Phase::done : Phase::moving);
    }
}

TEST_F(ExerciseSessionTest, ATargetNotReachedIsCentredAgainEveryFifteenSeconds)
{
    start(routineOf({StepTarget::down(25)}));
    passCountdown();
    const std::optional<double> centred = holdUntil(Phase::moving, rest, 1);
    ASSERT_TRUE(centred);
    // The target is 25 degrees down, so 15 is a real try that stays short of it.
    const HeadAttitude shortOfIt{-15, 0, 0};
    // The 15 s count from the moment of centring: 14.9 s are still within them, and 0.2 s more are
    // past them.
    hold(shortOfIt, 14.9);
    EXPECT_EQ(phase(), Phase::moving);
    hold(shortOfIt, 0.2);
    EXPECT_EQ(phase(), Phase::centering);
    EXPECT_TRUE(logged("lookDownUp#0 not reached, centering again"));
    // Back at rest the step is centred anew and its cue said again, without end.
    for (int round = 2; round <= 4; ++round) {
        ASSERT_TRUE(holdUntil(Phase::moving, rest, 1));
        // The first centring spoke the cue once, so the count equals the number of the round.
        EXPECT_EQ(spoken("cue.step"), std::size_t(round));
        hold(shortOfIt, 15.2);
        EXPECT_EQ(phase(), Phase::centering);
    }
    EXPECT_EQ(session->repsDone().value(), 0);
}

// ---- Pause, resume, skip ----

// Drives a fresh session of two down steps into a phase.
using Arrange = std::function<void(SessionDriver&)>;

const Routine& twoDowns()
{
    // The routine is returned by reference, so it has to outlive the call; the static is built
    // once and shared by the tests.
    static const Routine routine = routineOf({StepTarget::down(25), StepTarget::down(25)});
    return routine;
}

struct PhaseCase {
    const char* name;
    Phase phase;
    Arrange arrange;
};

// A fresh run of two down steps taken as far as the given phase: countdown, centering,
// moving, holding or done.
void driveTo(SessionDriver& d, Phase phase)
{
    d.start(twoDowns());
    // Each stage builds on the one before and returns as soon as the wanted phase is reached.
    // Other phases, such as waiting or paused, have no stage here and would end up in the hold.
    if (phase == Phase::countdown)
        return;
    d.passCountdown();
    if (phase == Phase::centering)
        return;
    d.center();
    if (phase == Phase::moving)
        return;
    // One second down reaches the target and leaves the 3 s hold unfinished; the call below
    // completes it.
    d.hold(d.down, 1.0);
    if (phase == Phase::done)
        d.holdUntil(Phase::done, d.down, 3);
}

Arrange to(Phase phase)
{
    // The phase is captured by value because the returned function is called after this parameter
    // is gone.
    return [phase](SessionDriver& d) { driveTo(d, phase); };
}

std::vector<PhaseCase> phaseCases()
{
    // The order is part of the contract: the resume test picks its arrangements from this list by
    // index. A new case belongs at the end, or those indexes have to move with it.
    return {
        {"countdown", Phase::countdown, to(Phase::countdown)},
        {"centering", Phase::centering, to(Phase::centering)},
        {"moving", Phase::moving, to(Phase::moving)},
        {"holding", Phase::holding, to(Phase::holding)},
        {"done", Phase::done, to(Phase::done)},
        {"waiting for headphones", Phase::waitingForAirPods,
            [](SessionDriver& d) {
                driveTo(d, Phase::moving);
                d.rig.takeOffHeadphones();
            }},
        {"holding by the clock", Phase::holding,
            [](SessionDriver& d) {
                d.start(twoDowns(), false);
                // Past the countdown, 2.5 s cover the 2 s lead and bring the step about half a
                // second into its hold.
                d.tickFor(3.05 + 2.5);
            }},
    };
}

TEST(ExerciseSessionPauseTest, PauseFromEachPhaseFreezesTheRun)
{
    for (const PhaseCase& c : phaseCases()) {
        SCOPED_TRACE(c.name);
        SessionDriver d;
        c.arrange(d);
        ASSERT_EQ(d.phase(), c.phase);
        // These values are taken before the pause and compared after it, once 20 s of ticks and
        // samples have gone by.
        const std::optional<double> progress = d.rig.posture.engine.exerciseProgress().value();
        const double held = d.session->holdProgress().value();
        const HeadAttitude relative = d.session->relative().value();
        const double now = d.rig.loop.uptime();

        d.session->pause();
        EXPECT_EQ(d.phase(), Phase::paused);
        EXPECT_EQ(d.session->phaseBeforePause(), c.phase);
        EXPECT_EQ(d.session->pausedAt(), std::optional<double>(now));
        ASSERT_FALSE(d.rig.speech.stops.empty());
        EXPECT_EQ(d.rig.speech.stops.back(), SpeechBoundary::word);
        EXPECT_FALSE(d.rig.posture.engine.isExercising());
        // Pausing stops the engine's exercise but keeps its progress, so the resume can carry on
        // from the same figure.
        EXPECT_EQ(d.rig.posture.engine.exerciseProgress().value(), progress);

        // Ticks and samples change nothing; a second pause is ignored.
        const std::size_t said = d.rig.speech.spoken.size();
        // The head is moved well away from rest, so that a paused session still judging samples
        // would show it. Without a connection only time passes, as samples belong to worn
        // headphones.
        if (d.rig.posture.hub.isConnected().value())
            d.hold(HeadAttitude{-40, 20, 30}, 20);
        else
            d.tickFor(20);
        d.session->pause();
        EXPECT_EQ(d.phase(), Phase::paused);
        EXPECT_EQ(d.session->phaseBeforePause(), c.phase);
        EXPECT_EQ(d.session->pausedAt(), std::optional<double>(now));
        EXPECT_EQ(d.session->holdProgress().value(), held);
        EXPECT_EQ(d.session->relative().value(), relative);
        // Only the done case had completed its step before the pause; the others must not gain one
        // while paused.
        EXPECT_EQ(d.session->repsDone().value(), c.phase == Phase::done ? 1 : 0);
        EXPECT_EQ(d.rig.speech.spoken.size(), said);
    }
}

TEST(ExerciseSessionPauseTest, PauseIsIgnoredWhenFinishedOrStopped)
{
    SessionDriver finished;
    finished.start(routineOf({StepTarget::timed()}, 1), false);
    // For a timed step of 1 s the parts are the countdown, 0.5 s lead with 1 s hold, and the wait
    // after the step.
    finished.tickFor(3.05 + 1.5 + 0.7);
    ASSERT_EQ(finished.phase(), Phase::finished);
    finished.session->pause();
    EXPECT_EQ(finished.phase(), Phase::finished);
    EXPECT_FALSE(finished.session->pausedAt());

    SessionDriver stopped;
    stopped.start(twoDowns());
    stopped.passCountdown();
    // Stopping leaves the phase as it was, here centring, so that phase alone does not tell
    // whether a session still runs; isActive() does.
    stopped.session->stopSession(false);
    stopped.session->pause();
    EXPECT_EQ(stopped.phase(), Phase::centering);
    EXPECT_FALSE(stopped.session->pausedAt());
    // Neither skip nor a new start revives a stopped session: it is good for one run only.
    stopped.session->skip();
    stopped.session->startSession();
    stopped.hold(stopped.rest, 5);
    EXPECT_EQ(stopped.phase(), Phase::centering) << "nothing runs after stop";
    EXPECT_FALSE(stopped.session->isActive());
}

TEST(ExerciseSessionPauseTest, ResumeGoesByThePhaseBeforeThePause)
{
    const struct {
        const char* name;
        // The numbers follow the order of the list above, so 3 is the measured hold and 6 the hold
        // by the clock.
        std::size_t phaseCase; // index into phaseCases()
        Phase resumed;
    } cases[] = {
        {"countdown again in full", 0, Phase::countdown},
        {"centering begins again", 1, Phase::centering},
        {"moving begins again", 2, Phase::centering},
        {"a hold is lost", 3, Phase::centering},
        {"done waits afresh", 4, Phase::done},
        {"still waiting", 5, Phase::waitingForAirPods},
        {"by the clock begins again", 6, Phase::moving},
    };
    const auto arrangements = phaseCases();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SessionDriver d;
        arrangements[c.phaseCase].arrange(d);
        const bool connected = d.rig.posture.hub.isConnected().value();
        const double activeBefore = d.session->elapsed();
        const std::optional<double> progress = d.rig.posture.engine.exerciseProgress().value();
        d.session->pause();
        // The pause lasts 30 s, far longer than any wait in these phases, so a deadline that kept
        // running would show at once after the resume.
        if (connected)
            d.hold(d.rest, 30);
        else
            d.tickFor(30);
        const std::size_t said = d.rig.speech.spoken.size();
        d.session->resume();
        EXPECT_EQ(d.phase(), c.resumed);
        EXPECT_FALSE(d.session->pausedAt());
        EXPECT_TRUE(d.rig.posture.engine.isExercising());
        EXPECT_EQ(d.rig.posture.engine.exerciseProgress().value(), progress);
        // Elapsed time counts active seconds: it must read the same right after the resume as
        // right before the pause.
        EXPECT_NEAR(d.session->elapsed(), activeBefore, 1e-9) << "the pause is left out";
        // A completed step keeps showing its full hold; in the other phases the hold starts from
        // nothing.
        EXPECT_EQ(d.session->holdProgress().value(), c.resumed == Phase::done ? 1.0 : 0.0);

        switch (c.resumed) {
        case Phase::countdown:
            EXPECT_EQ(d.rig.speech.spoken.back(), "cue.getReady");
            EXPECT_EQ(d.session->countdownRemaining().value(), 3);
            // The countdown starts over with its full 3 s, however little of it was left before
            // the pause.
            d.hold(d.rest, 2.95);
            EXPECT_EQ(d.phase(), Phase::countdown);
            d.hold(d.rest, 0.1);
            EXPECT_EQ(d.phase(), Phase::centering);
            break;
        case Phase::centering:
            // Resuming says nothing by itself here; the cue comes once the head is centred. This
            // differs from headphones coming back, where the repeated step stays silent.
            EXPECT_EQ(d.rig.speech.spoken.size(), said);
            d.center();
            EXPECT_EQ(d.phase(), Phase::moving);
            EXPECT_EQ(d.rig.speech.spoken.back(), "cue.step") << "announced";
            break;
        case Phase::done:
            // The wait after a step is 0.7 s and counts from the resume: 0.65 s fall short of it,
            // 0.75 s are past it, and the second step begins.
            d.hold(d.rest, 0.65);
            EXPECT_EQ(d.phase(), Phase::done);
            d.hold(d.rest, 0.1);
            EXPECT_EQ(d.session->stepIndex().value(), 1);
            EXPECT_EQ(d.phase(), Phase::centering);
            break;
        case Phase::moving:
            EXPECT_EQ(d.rig.speech.spoken.back(), "cue.step") << "announced at once by the clock";
            break;
        default:
            break;
        }
    }
}

TEST_F(ExerciseSessionTest, HeadphonesLostDuringAPauseMakeTheResumeWait)
{
    start(twoDowns());
    passCountdown();
    center();
    session->pause();
    rig.takeOffHeadphones();
    // Losing the headphones during a pause rewrites the remembered phase from moving to waiting,
    // so the resume does not begin a step that it cannot measure.
    EXPECT_EQ(session->phaseBeforePause(), Phase::waitingForAirPods);
    tickFor(5);
    session->resume();
    EXPECT_EQ(phase(), Phase::waitingForAirPods);
    rig.putOnHeadphones();
    EXPECT_EQ(phase(), Phase::centering) << "back: the step begins again";
}

TEST(ExerciseSessionPauseTest, PausesOnATimedStepOrTheCountdownNeedNoHeadphonesToResume)
{
    const struct {
        const char* name;
        Phase before;
        Phase resumed;
        Arrange arrange;
    } cases[] = {
        {"countdown", Phase::countdown, Phase::countdown, to(Phase::countdown)},
        {"shoulder rolls", Phase::holding, Phase::moving,
            [](SessionDriver& d) {
                d.start(routineOf({StepTarget::timed()}, 15, "shoulderRolls"));
                // One second past the countdown, the 0.5 s lead is over and the 15 s hold has
                // begun.
                d.passCountdown();
                d.hold(d.rest, 1.0);
            }},
        {"done", Phase::done, Phase::done, to(Phase::done)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SessionDriver d;
        c.arrange(d);
        ASSERT_EQ(d.phase(), c.before);
        d.session->pause();
        d.rig.takeOffHeadphones();
        // Unlike in the test above, the remembered phase stays: neither the countdown nor a
        // finished or timed step needs a sample to go on.
        EXPECT_EQ(d.session->phaseBeforePause(), c.before);
        d.tickFor(5);
        d.session->resume();
        EXPECT_EQ(d.phase(), c.resumed);
    }
}

TEST(ExerciseSessionSkipTest, SkipStartsTheFirstStepOrEndsTheExercise)
{
    // From the countdown: only the countdown is skipped.
    SessionDriver countdown;
    countdown.start();
    countdown.session->skip();
    EXPECT_EQ(countdown.phase(), Phase::centering);
    EXPECT_EQ(countdown.session->exerciseIndex().value(), 0);
    EXPECT_EQ(countdown.session->stepIndex().value(), 0);

    // From a pause: the pause is settled, the engine runs again, the next exercise begins.
    SessionDriver paused;
    paused.start();
    paused.passCountdown();
    paused.center();
    // The active time is noted before the pause, so the 20 s that follow must be missing from it
    // after the skip.
    const double active = paused.session->elapsed();
    paused.session->pause();
    paused.hold(paused.rest, 20);
    paused.session->skip();
    EXPECT_EQ(paused.session->exerciseIndex().value(), 1);
    EXPECT_EQ(paused.phase(), Phase::centering);
    EXPECT_FALSE(paused.session->pausedAt());
    EXPECT_TRUE(paused.rig.posture.engine.isExercising());
    EXPECT_NEAR(paused.session->elapsed(), active, 1e-9);

    // From the last exercise: the routine is finished.
    SessionDriver last;
    last.start();
    // The first skip only ends the countdown. Six more lead from exercise 0 to exercise 6, the
    // last of seven, and the one after that finishes the routine.
    last.session->skip();
    for (int i = 0; i < 6; ++i)
        last.session->skip();
    EXPECT_EQ(last.session->exerciseIndex().value(), 6);
    EXPECT_EQ(last.phase(), Phase::moving) << "shoulder rolls run by the clock";
    last.session->skip();
    EXPECT_EQ(last.phase(), Phase::finished);
    EXPECT_FALSE(last.session->isActive());
    EXPECT_EQ(last.spoken("cue.finished"), 1u);
    EXPECT_EQ(last.rig.telemetry.count("routine.finish"), 1u);
    // A finished routine and a recorded one are not the same: the finish event and the cue come
    // even when every exercise was skipped, while the record needs a completed step.
    EXPECT_FALSE(last.rig.dayFile()) << "nothing done, nothing recorded";
    EXPECT_EQ(last.rig.breaks.taken, 0);
}

TEST_F(ExerciseSessionTest, SkippingHalfWayThroughAnExerciseCreditsHalfItsRelief)
{
    prepare();
    rig.setLoad(0.8);
    session->startSession();
    passCountdown();
    center();
    ASSERT_TRUE(holdUntil(Phase::done, down, 4));
    // Back at rest, the wait after the step runs out and the next step begins; it must be centred
    // before its target can be reached.
    ASSERT_TRUE(holdUntil(Phase::centering, rest, 1));
    center();
    // The second step looks up, so its target lies at positive pitch.
    ASSERT_TRUE(holdUntil(Phase::done, HeadAttitude{20, 0, 0}, 4));
    EXPECT_EQ(session->repsDone().value(), 2);
    // An absent progress becomes -1 and fails the comparison instead of throwing. The total is
    // that of the whole routine, 21 steps, not of this exercise.
    EXPECT_DOUBLE_EQ(rig.posture.engine.exerciseProgress().value().value_or(-1), 2.0 / 21);

    session->skip();
    // Two of four steps are half the exercise, so half of its relief of 0.10 is credited: 0.8
    // times 0.95 gives 0.76. The exercise still does not count as finished.
    EXPECT_NEAR(rig.posture.engine.load().value(), 0.8 * (1 - 0.5 * 0.10), 1e-9);
    EXPECT_EQ(session->exercisesFinished().value(), 0);
    EXPECT_EQ(session->exerciseIndex().value(), 1);
    EXPECT_EQ(session->stepIndex().value(), 0);
    EXPECT_EQ(rig.haptics.taps, 2);
}

// ---- The clock ----

TEST(ExerciseSessionClockTest, StepsByTheClockLeadThenHold)
{
    // The times count from the step's begin. A measured step run by the clock leads for 2 s and
    // holds for 3 s, so it is done at 5 s; a timed step leads for only 0.5 s before its own
    // duration.
    const struct {
        const char* name;
        Routine routine;
        bool headphones;
        double holdingFrom;
        double doneAt;
    } cases[] = {
        {"a 3 s step without headphones", twoDowns(), false, 2.0, 5.0},
        {"shoulder rolls without headphones", routineOf({StepTarget::timed(), StepTarget::timed()}, 15), false, 0.5,
            15.5},
        {"shoulder rolls with headphones", routineOf({StepTarget::timed(), StepTarget::timed()}, 15), true, 0.5,
            15.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SessionDriver d;
        d.start(c.routine, c.headphones);
        EXPECT_EQ(d.session->isTimedOnly().value(), !c.headphones);
        // Both ways advance the same clock; with headphones the resting head is sampled as well,
        // which must not disturb a timed step.
        const auto pass = [&d, &c](double seconds) {
            if (c.headphones)
                d.hold(d.rest, seconds);
            else
                d.tickFor(seconds);
        };
        pass(2.95);
        EXPECT_EQ(d.phase(), Phase::countdown);
        pass(0.1); // the step began at 3.0 s
        EXPECT_EQ(d.phase(), Phase::moving);
        EXPECT_EQ(d.spoken("cue.step"), 1u) << "announced at once";
        pass(c.holdingFrom - 0.05);
        EXPECT_EQ(d.phase(), Phase::moving);
        pass(0.15);
        EXPECT_EQ(d.phase(), Phase::holding);
        EXPECT_GT(d.session->holdProgress().value(), 0);
        // Each wait lands just beside a limit. In the first case the step's clock stands at 2.15 s
        // here, reaches 4.95 s while still holding, and at 5.05 s the step is done.
        pass(c.doneAt - c.holdingFrom - 0.2);
        EXPECT_EQ(d.phase(), Phase::holding);
        EXPECT_LT(d.session->holdProgress().value(), 1);
        pass(0.1);
        EXPECT_EQ(d.phase(), Phase::done);
        EXPECT_EQ(d.session->holdProgress().value(), 1);
    }
}

TEST(ExerciseSessionClockTest, HeadphonesBackEndClockMode)
{
    // In the lead: the step begins again, measured and unannounced.
    SessionDriver lead;
    lead.start(twoDowns(), false);
    // One second past the countdown is still inside the 2 s lead.
    lead.tickFor(3.05 + 1.0);
    ASSERT_EQ(lead.phase(), Phase::moving);
    const std::size_t said = lead.rig.speech.spoken.size();
    lead.rig.putOnHeadphones();
    EXPECT_FALSE(lead.session->isTimedOnly().value());
    EXPECT_EQ(lead.phase(), Phase::centering);
    EXPECT_TRUE(lead.logged("lookDownUp#0 begin target=down(25.0) timedOnly=false"));
    lead.center();
    EXPECT_EQ(lead.phase(), Phase::moving);
    EXPECT_EQ(lead.rig.speech.spoken.size(), said) << "not announced, not even once centred";

    // In a clock hold: the step begins again in centring, measured and unannounced, so that
    // the player's measured view and the judging agree; the hold by the clock is lost.
    SessionDriver held;
    held.start(twoDowns(), false);
    // Three seconds into the step, the 2 s lead is over and about 2 s of the hold are left.
    held.tickFor(3.05 + 3.0);
    ASSERT_EQ(held.phase(), Phase::holding);
    ASSERT_GT(held.session->holdProgress().value(), 0);
    const std::size_t heldSaid = held.rig.speech.spoken.size();
    held.rig.putOnHeadphones();
    EXPECT_FALSE(held.session->isTimedOnly().value());
    EXPECT_EQ(held.phase(), Phase::centering);
    // Time held by the clock was not judged, so none of it carries over into the measured step.
    EXPECT_EQ(held.session->holdProgress().value(), 0);
    EXPECT_EQ(held.session->stepIndex().value(), 0);
    EXPECT_TRUE(held.logged("lookDownUp#0 begin target=down(25.0) timedOnly=false"));
    EXPECT_TRUE(PlayerState::of(*held.session).isMeasured()) << "the player shows the step as judged";
    held.hold(held.rest, 3.0); // longer than the clock's hold had left: the head decides now
    EXPECT_EQ(held.phase(), Phase::moving);
    EXPECT_EQ(held.session->repsDone().value(), 0);
    EXPECT_EQ(held.rig.speech.spoken.size(), heldSaid) << "not announced";
    // Only now, with the head down at the target, is the step completed.
    ASSERT_TRUE(held.holdUntil(Phase::done, held.down, 3.5));
    EXPECT_EQ(held.session->repsDone().value(), 1);

    // A timed step goes on by the clock: it needs no headphones.
    SessionDriver timed;
    timed.start(routineOf({StepTarget::timed(), StepTarget::timed()}, 15), false);
    timed.tickFor(3.05 + 2.0);
    ASSERT_EQ(timed.phase(), Phase::holding);
    const double progress = timed.session->holdProgress().value();
    timed.rig.putOnHeadphones();
    EXPECT_EQ(timed.phase(), Phase::holding);
    // No time passed between the two readings, so the hold must show exactly the same progress: it
    // was not begun again.
    EXPECT_EQ(timed.session->holdProgress().value(), progress);
}

TEST(ExerciseSessionClockTest, HeadphonesLostMidHoldWaitThenGoByTheClock)
{
    // Back within ten seconds: the step again, unannounced.
    SessionDriver back;
    back.start(twoDowns());
    back.passCountdown();
    back.center();
    back.hold(back.down, 1.0);
    ASSERT_EQ(back.phase(), Phase::holding);
    back.rig.takeOffHeadphones();
    EXPECT_EQ(back.phase(), Phase::waitingForAirPods);
    // The hold is given up at the loss itself, not when the wait runs out.
    EXPECT_EQ(back.session->holdProgress().value(), 0);
    // Nine seconds are still inside the ten-second wait, so the session has not yet changed to the
    // clock.
    back.tickFor(9);
    const std::size_t said = back.rig.speech.spoken.size();
    back.rig.putOnHeadphones();
    EXPECT_EQ(back.phase(), Phase::centering);
    back.center();
    EXPECT_EQ(back.phase(), Phase::moving);
    EXPECT_EQ(back.rig.speech.spoken.size(), said);

    // Gone: clock mode after ten seconds, the step again, announced.
    SessionDriver gone;
    gone.start(twoDowns());
    gone.passCountdown();
    gone.center();
    gone.hold(gone.down, 1.0);
    gone.rig.takeOffHeadphones();
    gone.tickFor(9.85);
    EXPECT_EQ(gone.phase(), Phase::waitingForAirPods);
    const std::size_t cues = gone.spoken("cue.step");
    gone.tickFor(0.3); // ten seconds from the first tick that saw the wait
    EXPECT_TRUE(gone.session->isTimedOnly().value());
    EXPECT_EQ(gone.phase(), Phase::moving);
    EXPECT_TRUE(gone.logged("lookDownUp#0 AirPods gone, going on by the clock"));
    EXPECT_EQ(gone.spoken("cue.step"), cues + 1);
    // Both steps are run in full by the clock, 5 s each, and each is followed by its 0.7 s wait.
    // The hold broken off by the loss counts for nothing.
    gone.tickFor(5.0 + 0.7 + 5.0 + 0.7);
    EXPECT_EQ(gone.phase(), Phase::finished);
    EXPECT_EQ(gone.session->repsDone().value(), 2);
}

// ---- Sides ----

TEST_F(ExerciseSessionTest, TheSideShownFollowsTheHeadThenTheReference)
{
    start(routineOf({StepTarget::tilt(20, Side::either), StepTarget::tilt(20, Side::opposite)}, 3, "sideTilt"));
    passCountdown();
    center();
    // Negative roll stands for side -1. The limit itself does not count, so at 6 degrees the side
    // shown first stays.
    hold(HeadAttitude{0, -6, 0}, 0.5);
    EXPECT_EQ(session->side().value(), 1) << "6 degrees is not beyond 6";
    hold(HeadAttitude{0, -6.5, 0}, 0.5);
    EXPECT_EQ(session->side().value(), -1);
    hold(HeadAttitude{0, 7, 0}, 0.5);
    EXPECT_EQ(session->side().value(), 1) << "before a choice it follows the head";
    ASSERT_TRUE(holdUntil(Phase::holding, HeadAttitude{0, -25, 0}, 0.3));
    // Reaching the target fixes the side, and the judge keeps it as the reference for the opposite
    // step.
    EXPECT_EQ(session->judge().firstSide, std::optional<double>(-1.0));
    EXPECT_EQ(session->side().value(), -1);
    EXPECT_TRUE(logged("sideTilt#0 reached side=-1.0"));
    ASSERT_TRUE(holdUntil(Phase::done, HeadAttitude{0, -25, 0}, 3.2));
    // Once the next step begins, the side shown comes from the reference even though the head is
    // back at rest.
    ASSERT_TRUE(holdUntil(Phase::centering, rest, 1));
    EXPECT_EQ(session->side().value(), 1) << "the opposite of the reference";
    center();
    ASSERT_TRUE(holdUntil(Phase::done, HeadAttitude{0, 25, 0}, 3.5));
}

TEST_F(ExerciseSessionTest, AnOppositeStepWithoutAReferenceShowsTheSideTheJudgeWants)
{
    // The either step ran by the clock, so nothing chose a side; then the headphones came back.
    start(routineOf({StepTarget::turn(40, Side::either), StepTarget::turn(40, Side::opposite)}, 3, "turn"), false);
    // The clock step ends after 5 s, so 0.2 s more fall inside the 0.7 s wait that follows it.
    tickFor(3.05 + 5.2);
    ASSERT_EQ(phase(), Phase::done);
    rig.putOnHeadphones();
    ASSERT_TRUE(holdUntil(Phase::centering, rest, 3));
    EXPECT_EQ(session->stepIndex().value(), 1);
    EXPECT_FALSE(session->judge().firstSide);
    // With no reference to oppose, the judge wants side -1, and the side shown has to agree or the
    // wearer would be led the wrong way.
    EXPECT_EQ(session->side().value(), -1);
    center();
    // A wearer following the side shown completes the step.
    const double shown = session->side().value();
    // The head follows the side shown, so the yaw is 40 times -1, that is -40. If display and
    // judge disagreed, the step would not be completed.
    ASSERT_TRUE(holdUntil(Phase::done, HeadAttitude{0, 0, 40 * shown}, 3.5));
}

// ---- Stop and record ----

TEST_F(ExerciseSessionTest, StopWhilePausedEndsTheEngineExerciseAndFreezesTheTime)
{
    prepare(twoDowns());
    rig.setLoad(0.5);
    const int users = rig.posture.hub.users();
    session->startSession();
    passCountdown();
    center();
    ASSERT_TRUE(holdUntil(Phase::done, down, 4));
    // A moment at rest stays within the wait after the step, so the pause falls into done with one
    // step counted.
    hold(rest, 0.2);
    session->pause();
    ASSERT_EQ(rig.posture.engine.exerciseProgress().value(), std::optional<double>(0.5));
    hold(rest, 40);
    // Timers are counted during the pause, just before the stop, so the difference of one below
    // belongs to the stop alone.
    const std::size_t timers = rig.loop.activeTimers();
    session->stopSession(false);

    // The pause had already ended the engine's exercise but kept its progress. The stop therefore
    // has to clear the progress itself instead of relying on a running exercise.
    EXPECT_FALSE(rig.posture.engine.exerciseProgress().value()) << "no stale progress after a paused stop";
    EXPECT_FALSE(rig.posture.engine.isExercising());
    EXPECT_EQ(rig.posture.hub.users(), users);
    EXPECT_FALSE(session->holdsHub());
    EXPECT_EQ(rig.loop.activeTimers(), timers - 1) << "the tick is gone";
    EXPECT_EQ(phase(), Phase::paused) << "stop keeps the phase";
    EXPECT_EQ(session->loadAfter().value(), std::optional<double>(rig.posture.engine.load().value()));

    const double elapsed = session->elapsed();
    hold(rest, 100);
    EXPECT_EQ(session->elapsed(), elapsed) << "the run's time stands still once stopped";
    const auto day = rig.dayFile();
    ASSERT_TRUE(day);
    ASSERT_EQ(day->routines.size(), 1u);
    const RoutineRecord& record = day->routines[0];
    // Seconds are cut to whole numbers, and the 40 s of the pause are not in them.
    EXPECT_EQ(record.seconds, std::int64_t(elapsed));
    EXPECT_EQ(record.repsDone, 1);
    EXPECT_EQ(record.repsTotal, 2);
    // A zero is written here instead of leaving the field out: one step was done but no exercise
    // was finished.
    EXPECT_EQ(record.exercises, std::optional<std::int64_t>(0));
    EXPECT_EQ(record.loadBefore, std::optional<double>(0.5));
    EXPECT_EQ(rig.breaks.taken, 1) << "one of two steps is half";

    // The second stop asks for a finished run, yet the record written by the first remains the
    // only one.
    session->stopSession(true);
    EXPECT_EQ(rig.dayFile()->routines.size(), 1u) << "one record per run";
    session->resume();
    EXPECT_EQ(phase(), Phase::paused) << "a run stopped while paused is not resumed";
    EXPECT_FALSE(rig.posture.engine.isExercising());
}

TEST_F(ExerciseSessionTest, ARunWithoutACompletedStepRecordsNothing)
{
    start();
    passCountdown();
    center();
    // The step was centred but not held, which is not enough for a record or for a break.
    session->stopSession(false);
    EXPECT_FALSE(rig.posture.engine.isExercising());
    EXPECT_FALSE(rig.posture.engine.exerciseProgress().value());
    EXPECT_FALSE(rig.dayFile());
    EXPECT_EQ(rig.breaks.taken, 0);
    EXPECT_FALSE(session->didRecord());
}

TEST_F(ExerciseSessionTest, ALoadThatIsNotANumberIsLeftOutOfTheRecord)
{
    prepare(routineOf({StepTarget::timed()}, 1));
    // The load is set directly in the model, so it has to be published before the session reads it
    // at the start.
    rig.posture.engine.neck().load = std::numeric_limits<double>::quiet_NaN();
    rig.posture.engine.publishLoad(true);
    session->startSession();
    hold(rest, 3.05 + 1.5 + 0.7);
    ASSERT_EQ(phase(), Phase::finished);
    const auto day = rig.dayFile();
    ASSERT_TRUE(day) << "the day is still written";
    ASSERT_EQ(day->routines.size(), 1u);
    // Both loads are optional in the record, so a value that is not a number is left out while the
    // rest of the run is still written.
    EXPECT_FALSE(day->routines[0].loadBefore);
    EXPECT_FALSE(day->routines[0].loadAfter);
    EXPECT_FALSE(session->loadAfter().value());
    bool logged = false;
    for (const auto& entry : rig.posture.logs.entries())
        logged = logged || (entry.category == "exercise" && entry.message == "load before not a number, left out");
    EXPECT_TRUE(logged);
}

TEST_F(ExerciseSessionTest, LogLinesOfOneStep)
{
    start(twoDowns());
    passCountdown();
    center();
    // Stopping at done keeps the second step from beginning, which would add a fifth line.
    ASSERT_TRUE(holdUntil(Phase::done, down, 4));
    const std::vector<std::string> lines = rig.exerciseLog();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "lookDownUp#0 begin target=down(25.0) timedOnly=false");
    EXPECT_EQ(lines[1], "lookDownUp#0 centered rest=0.0 zero=0.0");
    EXPECT_EQ(lines[2], "lookDownUp#0 reached side=0.0");
    // Only the whole seconds are compared, since the fraction depends on which sample and tick end
    // the 3 s hold.
    EXPECT_EQ(lines[3].rfind("lookDownUp#0 done after 3.", 0), 0u) << lines[3];
    for (const auto& entry : rig.posture.logs.entries()) {
        if (entry.category == "exercise") {
            EXPECT_EQ(entry.level, platform::LogLevel::info);
        }
    }
    EXPECT_EQ(rig.speech.spoken, (std::vector<std::string>{"cue.getReady", "cue.step", "cue.hold", "cue.good"}));
    EXPECT_EQ(rig.haptics.taps, 1);
}

// ---- Bad input ----

TEST(ExerciseSessionInputTest, SamplesNotANumberOrBackInTimeAreNeverTaken)
{
    SessionDriver d;
    auto source = std::make_shared<FakeMotionSource>();
    MotionHub hub(source, 0.5);
    // The rig's services hold its own hub by reference; this run needs one fed raw samples.
    ExerciseServices raw{d.rig.loop, hub, d.rig.posture.calibration, d.rig.posture.engine, d.rig.posture.history,
        d.rig.breaks, d.rig.speech, d.rig.haptics, d.rig.posture.settings, &d.rig.telemetry};
    // The session still uses the rig's calibration and engine; only the hub is replaced, so the
    // baseline is saved here.
    d.rig.posture.calibration.save(HeadAttitude{});
    // The samples carry their own time, which starts at 100 and is moved by hand. This lets a
    // sample lie in the past while the loop's clock runs on.
    double t = 100;
    auto emit = [&](double pitch, double uptime) {
        source->emit(MotionSample{HeadAttitude{pitch, 0, 0}, d.rig.loop.now(), uptime});
    };
    // The hub is held and given a first sample before the session exists, and the drain delivers
    // it, so that the run starts measured.
    hub.acquire();
    emit(0, t);
    d.rig.loop.drain();
    ExerciseSession session(routineOf({StepTarget::down(25)}), raw);
    session.startSession();
    // Four seconds at rest cover the 3 s countdown and the half second of centring.
    for (int i = 0; i < 400; ++i) {
        d.rig.loop.advance(0.01);
        emit(0, t += 0.01);
    }
    ASSERT_EQ(session.phase().value(), Phase::moving);

    // Back in time, at target: not taken.
    emit(-40, t - 5);
    // At -40 the head would be past the 25 degrees of the target, so taking the sample would have
    // changed both the phase and the relative attitude.
    EXPECT_EQ(session.phase().value(), Phase::moving);
    EXPECT_EQ(session.relative().value(), HeadAttitude{});

    // Not a number: never at target, never a relative angle; the hold progress stays put.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Four seconds are longer than a 3 s hold, so a hold begun by mistake would complete, and
    // shorter than the 15 s after which the step would be centred again.
    for (int i = 0; i < 400; ++i) {
        d.rig.loop.advance(0.01);
        emit(nan, t += 0.01);
    }
    EXPECT_EQ(session.phase().value(), Phase::moving);
    EXPECT_EQ(session.holdProgress().value(), 0);
    EXPECT_TRUE(std::isfinite(session.relative().value().pitch));
    EXPECT_EQ(session.repsDone().value(), 0);
    session.stopSession(false);
}

TEST(ExerciseSessionInputTest, ADroppedSessionGetsNothingMore)
{
    SessionDriver d;
    d.start();
    d.passCountdown();
    const int users = d.rig.posture.hub.users();
    // The driver's pointer is the only one the test keeps, so resetting it destroys a session that
    // is still running.
    d.session.reset();
    // Samples, a lost connection and ticks all follow, each of which would reach a callback still
    // tied to the destroyed session.
    d.hold(d.rest, 2);
    d.rig.takeOffHeadphones();
    d.rig.loop.advance(2);
    EXPECT_EQ(d.rig.posture.hub.users(), users - 1) << "a session dropped unstopped gives its hold back with it";
    // The one thing spoken is the call to get ready, from before the session was dropped.
    EXPECT_EQ(d.rig.speech.spoken.size(), 1u);
}

} // namespace
} // namespace nulva::test
