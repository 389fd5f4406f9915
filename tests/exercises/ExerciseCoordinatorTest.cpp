/*
 * Drives the coordinator through whole breaks on the rig's simulated clock: starting, restarting,
 * closing, finishing, and the abandon that waits behind a pause. What a run leaves behind is read
 * from the rig's fakes: the day file, the breaks counted, the speech stops, the logs and the
 * engine's load. The last two tests cover the voice switch, first on its own and then inside a
 * session. Nothing waits in real time; a test moves only when it advances the loop.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SessionRig.h"
#include "exercises/ExerciseCoordinator.h"
#include "exercises/ExerciseSession.h"
#include "exercises/ExerciseVoice.h"
#include "posture/PostureSettings.h"

namespace nulva::test {
namespace {

using Phase = ExerciseSession::Phase;

// The coordinator over the rig; without headphones every step runs by the clock, so a run
// moves with time alone.
class ExerciseCoordinatorTest : public testing::Test {
protected:
    // The headphones must be settled before a test starts a session, and the subscription before
    // anything can change, so that changes counts from the first event.
    ExerciseCoordinatorTest()
    {
        rig.goWithoutHeadphones();
        changesSubscription = coordinator.changes().sink([this](const platform::Unit&) { ++changes; });
    }

    // Asks the coordinator afresh on each call, because start, restart and close can replace or
    // drop the session. It is null when none is held.
    std::shared_ptr<ExerciseSession> session() const { return coordinator.session().value(); }

    // Time passes until the running session has completed the given steps.
    void runUntilReps(int reps)
    {
        // The cap of 3000 steps of 0.1 s, 300 simulated seconds, makes a stuck run fail instead of
        // looping for ever. A failed ASSERT here leaves only this helper, so the calling test goes
        // on. A session must exist, or the first read dereferences null.
        for (int i = 0; i < 3000 && session()->repsDone().value() < reps; ++i)
            rig.loop.advance(0.1);
        ASSERT_EQ(session()->repsDone().value(), reps);
    }

    // The order matters: members are destroyed from the last to the first, so the subscription
    // goes before the counter it writes to, and the coordinator before the rig whose services it
    // uses.
    SessionRig rig;
    ExerciseCoordinator coordinator{rig.services};
    int changes = 0;
    platform::AnyCancellable changesSubscription;
};

TEST_F(ExerciseCoordinatorTest, StartingTwiceKeepsTheRunningBreakAndCancelsItsAbandon)
{
    EXPECT_FALSE(coordinator.hasSession());
    coordinator.start();
    ASSERT_TRUE(coordinator.hasSession());
    const auto first = session();
    EXPECT_EQ(first->phase().value(), Phase::countdown);
    EXPECT_EQ(first->routine().id, "neckBreak");
    runUntilReps(1);

    coordinator.pauseForPopoverClose();
    EXPECT_TRUE(coordinator.isAbandonPending());
    coordinator.start();
    EXPECT_EQ(session(), first);
    EXPECT_EQ(first->repsDone().value(), 1);
    EXPECT_EQ(first->phase().value(), Phase::paused) << "start does not resume";
    EXPECT_FALSE(coordinator.isAbandonPending());
    // One second past the deadline, so an abandon that start had left pending would have fired by
    // now.
    rig.loop.advance(ExerciseCoordinator::abandonAfter + 1);
    EXPECT_EQ(session(), first);
}

TEST_F(ExerciseCoordinatorTest, RestartRecordsTheRunThenCountsDownAfresh)
{
    rig.setLoad(0.9);
    coordinator.start();
    const auto first = session();
    runUntilReps(12);
    // Speech may have been stopped earlier in the run, so the test counts from here and expects
    // exactly one stop more from the restart.
    const std::size_t stops = rig.speech.stops.size();
    coordinator.restart();

    EXPECT_FALSE(first->isActive());
    EXPECT_NE(session(), first);
    EXPECT_EQ(session()->phase().value(), Phase::countdown);
    EXPECT_EQ(rig.speech.stops.size(), stops + 1);
    EXPECT_EQ(rig.speech.stops.back(), SpeechBoundary::word);
    const auto day = rig.dayFile();
    ASSERT_TRUE(day);
    ASSERT_EQ(day->routines.size(), 1u);
    EXPECT_EQ(day->routines[0].repsDone, 12);
    EXPECT_EQ(day->routines[0].exercises, std::optional<std::int64_t>(3));
    EXPECT_EQ(rig.breaks.taken, 1) << "12 of 21 is more than half";
    EXPECT_LT(rig.posture.engine.load().value(), 0.9);
}

TEST_F(ExerciseCoordinatorTest, CloseEndsRecordsAndForgets)
{
    coordinator.close(); // nothing running: nothing
    EXPECT_FALSE(coordinator.hasSession());

    rig.setLoad(0.8);
    coordinator.start();
    const auto run = session();
    runUntilReps(2);
    // The third step has begun but is not complete, so the record must still say 2.
    rig.loop.advance(0.8); // the third step has begun
    coordinator.pauseForPopoverClose();
    // Taken after the pause, which may publish changes of its own; what is counted from here comes
    // from close.
    const int before = changes;
    coordinator.close();
    EXPECT_FALSE(coordinator.hasSession());
    EXPECT_FALSE(coordinator.isAbandonPending());
    EXPECT_GT(changes, before) << "the session's end is a change";
    const int closed = changes;
    EXPECT_FALSE(run->isActive());
    EXPECT_FALSE(rig.posture.engine.exerciseProgress().value());
    // Half of the first exercise earns half of its 0.10 relief: 0.8 * (1 - 0.05) = 0.76. The
    // unfinished third step adds nothing.
    EXPECT_NEAR(rig.posture.engine.load().value(), 0.8 * (1 - 0.5 * 0.10), 1e-9) << "half the first exercise";
    ASSERT_TRUE(rig.dayFile());
    EXPECT_EQ(rig.dayFile()->routines.at(0).repsDone, 2);
    EXPECT_EQ(rig.breaks.taken, 0);

    rig.loop.advance(5);
    EXPECT_EQ(changes, closed) << "nothing more from the dropped session";
}

TEST_F(ExerciseCoordinatorTest, EveryChangeOfTheSessionIsSentAgain)
{
    coordinator.start();
    const int started = changes;
    EXPECT_GE(started, 2) << "the session published, then its countdown";
    // Just past a whole second, so the countdown's first tick has surely fallen.
    rig.loop.advance(1.05);
    EXPECT_GT(changes, started) << "the countdown's 2";
    const int before = changes;
    session()->pause();
    // Exactly one: a single publish by the session must not be forwarded twice.
    EXPECT_EQ(changes, before + 1);
}

TEST_F(ExerciseCoordinatorTest, AFinishedBreakStaysUntilTheNextStart)
{
    coordinator.start();
    // Eight skips in all take the run from its countdown to finished with no time passing.
    session()->skip();
    for (int i = 0; i < 7; ++i)
        session()->skip();
    ASSERT_EQ(session()->phase().value(), Phase::finished);
    EXPECT_TRUE(coordinator.hasSession());
    EXPECT_TRUE(coordinator.hasFinishedSession());
    coordinator.pauseForPopoverClose(); // not active: nothing
    EXPECT_FALSE(coordinator.isAbandonPending());
    // Holding the old session keeps its address in use, so the comparison after start cannot be
    // fooled by a new object placed there.
    const auto finished = session();
    coordinator.start();
    EXPECT_NE(session(), finished);
    EXPECT_FALSE(coordinator.hasFinishedSession());
}

TEST_F(ExerciseCoordinatorTest, APausedBreakIsAbandonedAfterTenMinutesUnlessTouched)
{
    // Each case does something between the pause and the deadline and says whether the break is
    // gone afterwards. A second close starts the ten minutes again: closed at 0 and at 100, the
    // break survives 600 and goes at 700, which is why the last case looks 100 seconds later.
    struct Case {
        const char* name;
        // Runs between the popover close and the end of the ten minutes.
        std::function<void(ExerciseCoordinator&, SessionRig&)> meanwhile;
        bool abandoned;
        double extra; // seconds after the first 600 to look again
    };
    const std::vector<Case> cases = {
        {"left alone", [](ExerciseCoordinator&, SessionRig&) {}, true, 0},
        {"resumed", [](ExerciseCoordinator& c, SessionRig&) { c.resumeSession(); }, false, 0},
        {"resumed and paused again",
            [](ExerciseCoordinator& c, SessionRig& r) {
                r.loop.advance(200);
                c.session().value()->resume();
                r.loop.advance(10);
                c.session().value()->pause();
            },
            false, 0},
        {"closed again later: ten minutes from then",
            [](ExerciseCoordinator& c, SessionRig& r) {
                r.loop.advance(100);
                c.pauseForPopoverClose();
            },
            false, 0},
        {"closed again later, and then its ten minutes", [](ExerciseCoordinator& c, SessionRig& r) {
             r.loop.advance(100);
             c.pauseForPopoverClose();
         },
            true, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A rig and a coordinator for each case, hiding the fixture's, so that no log line, record
        // or timer carries over to the next.
        SessionRig r;
        r.posture.engine.start();
        r.loop.drain();
        ExerciseCoordinator coordinator(r.services);
        coordinator.start();
        for (int i = 0; i < 100 && coordinator.session().value()->repsDone().value() < 1; ++i)
            r.loop.advance(0.1);
        const auto run = coordinator.session().value();
        coordinator.pauseForPopoverClose();
        ASSERT_EQ(run->phase().value(), Phase::paused);
        const double closedAt = r.loop.uptime();
        c.meanwhile(coordinator, r);
        // Brings each case to the same moment, 599.5 s after the first close, whatever time
        // meanwhile used. The case that spends 210 s there advances 389.5 more. The next advance
        // then crosses the deadline by half a second.
        r.loop.advance(closedAt + ExerciseCoordinator::abandonAfter - 0.5 - r.loop.uptime());
        EXPECT_TRUE(coordinator.hasSession()) << "not before ten minutes";
        r.loop.advance(1 + c.extra);
        EXPECT_EQ(!coordinator.hasSession(), c.abandoned);
        EXPECT_EQ(r.posture.logs.count("paused break abandoned"), c.abandoned ? 1u : 0u);
        if (c.abandoned) {
            EXPECT_FALSE(run->isActive());
            ASSERT_TRUE(r.dayFile());
            EXPECT_EQ(r.dayFile()->routines.at(0).repsDone, 1);
            EXPECT_FALSE(r.posture.engine.exerciseProgress().value()) << "the badge's pie goes with it";
        }
    }
}

TEST_F(ExerciseCoordinatorTest, APendingAbandonDiesWithTheCoordinator)
{
    // Held by pointer so that the test can destroy it while the abandon is pending.
    auto owned = std::make_unique<ExerciseCoordinator>(rig.services);
    owned->start();
    owned->pauseForPopoverClose();
    // This share keeps the session alive once the coordinator is gone, so its phase can still be
    // read: it stays paused, neither stopped nor resumed by the destruction.
    const auto run = owned->session().value();
    owned.reset();
    rig.loop.advance(ExerciseCoordinator::abandonAfter + 1);
    EXPECT_EQ(run->phase().value(), Phase::paused);
    EXPECT_EQ(rig.posture.logs.count("paused break abandoned"), 0u);
    // No coordinator is left to end the run, so the test does it before the rig goes.
    run->stopSession(false);
}

// ---- The voice switch ----

TEST(ExerciseVoiceTest, FollowsTheSettingAndMutesOneSessionAlone)
{
    SessionRig rig;
    PostureSettings& settings = rig.posture.settings;
    settings.setVoiceGuidance(true);
    ExerciseVoice voice(settings, rig.speech);
    // A second voice on the same settings and speech tells a change of the setting, which reaches
    // both, from a toggle, which reaches one.
    ExerciseVoice other(settings, rig.speech);
    EXPECT_TRUE(voice.isOn().value());

    std::vector<bool> seen;
    // The publisher sends its current value on subscribing; dropFirst leaves only what comes
    // later.
    auto watch = voice.isOn().publisher().dropFirst().sink([&seen](bool on) { seen.push_back(on); });
    settings.setVoiceGuidance(true); // the same value: nothing
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(rig.speech.stops.empty());

    settings.setVoiceGuidance(false);
    EXPECT_FALSE(voice.isOn().value());
    EXPECT_FALSE(other.isOn().value());
    // One stop from each of the two voices.
    EXPECT_EQ(rig.speech.stops, (std::vector<SpeechBoundary>{SpeechBoundary::immediate, SpeechBoundary::immediate}));
    voice.speak("cue.hold");
    EXPECT_TRUE(rig.speech.spoken.empty());

    settings.setVoiceGuidance(true);
    EXPECT_TRUE(voice.isOn().value());
    voice.speak("cue.hold");
    EXPECT_EQ(rig.speech.spoken, std::vector<std::string>{"cue.hold"});

    // Cleared so that the single stop expected next can only come from the toggle.
    rig.speech.stops.clear();
    voice.toggle();
    EXPECT_FALSE(voice.isOn().value());
    EXPECT_TRUE(other.isOn().value());
    EXPECT_TRUE(settings.voiceGuidance.value()) << "the mute is not a setting";
    EXPECT_EQ(rig.speech.stops, std::vector<SpeechBoundary>{SpeechBoundary::immediate});
    voice.toggle();
    EXPECT_TRUE(voice.isOn().value());
    EXPECT_EQ(rig.speech.stops.size(), 1u) << "turning on cuts nothing";

    voice.toggle();
    settings.setVoiceGuidance(false);
    settings.setVoiceGuidance(true);
    EXPECT_TRUE(voice.isOn().value()) << "a later change of the setting overrides the mute";
    // In order: setting off, setting on, mute, unmute, mute, setting off, setting on. The two
    // false in a row show that a change of the setting is sent even when the voice was already
    // muted.
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false, true, false, false, true}));
}

TEST(ExerciseVoiceTest, ASessionSpeaksOnlyWhileItsVoiceIsOn)
{
    SessionRig rig;
    rig.posture.engine.start();
    rig.loop.drain();
    ExerciseCoordinator coordinator(rig.services);
    coordinator.start();
    EXPECT_EQ(rig.speech.spoken, std::vector<std::string>{"cue.getReady"});
    rig.posture.settings.setVoiceGuidance(false);
    // Just past the three-second countdown, when the first step begins.
    rig.loop.advance(3.05);
    EXPECT_EQ(rig.speech.spoken.size(), 1u) << "the first step's cue is not spoken";
    EXPECT_EQ(rig.speech.stops.back(), SpeechBoundary::immediate);
    rig.posture.settings.setVoiceGuidance(true);
    // The order matters: the setting has just turned the voice on, so this toggle mutes it.
    // Toggled before the setting, the voice would end up on.
    coordinator.session().value()->voice().toggle();
    rig.loop.advance(6);
    EXPECT_EQ(rig.speech.spoken.size(), 1u);
    coordinator.session().value()->voice().toggle();
    rig.loop.advance(6);
    EXPECT_GT(rig.speech.spoken.size(), 1u);
}

} // namespace
} // namespace nulva::test
