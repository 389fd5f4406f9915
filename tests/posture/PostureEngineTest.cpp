/*
 * Runs a PostureEngine inside an EngineRig and checks what it publishes, saves, logs and holds.
 * Input goes in through the rig's sensor, session, settings, pause and calibration objects; the
 * rig's loop then has to be turned, because much of the engine's reaction is queued for a later
 * turn. Results are read from the current published values or from a Recorder, which also shows
 * how often something was published. Most tables build a fresh rig for each row, but the motion
 * hold table runs its rows on one rig, so their order matters there.
 */
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngineRig.h"
#include "posture/PostureEngine.h"
#include "posture/ProcessActivity.h"
#include "tests/support/LogCapture.h"

namespace nulva {
namespace {

using platform::Date;
using platform::SessionEvent;

// Every value a published field delivers, from the moment of recording.
template<class T>
class Recorder {
public:
    // Dropping the first delivery leaves out the value the field already holds, so an empty list
    // means nothing was published since. The sink captures this, so a Recorder has to stay where
    // it was built.
    explicit Recorder(const platform::Published<T>& field)
        : m_subscription(field.publisher().dropFirst().sink([this](const T& value) { values.push_back(value); }))
    {
    }
    std::vector<T> values;

private:
    // Declared after values on purpose: members are built in order and destroyed in reverse, so
    // the list exists before the sink can run and outlives the subscription that writes to it.
    platform::AnyCancellable m_subscription;
};

class PostureEngineTest : public testing::Test {
protected:
    EngineRig rig;
    // Bound to a member of rig, so rig has to be declared first.
    PostureEngine& engine = rig.engine;
};

TEST_F(PostureEngineTest, StateFollowsTheRulesInOrder)
{
    struct Case {
        const char* name;
        std::function<void(EngineRig&)> arrange;
        PostureState expected;
    };
    // Builds an arrange step for one raw authorization status. The status changes only after
    // tracking has started, so these rows test a running engine that loses its permission, not one
    // that starts without it.
    auto authorization = [](int raw) {
        return [raw](EngineRig& r) {
            r.startTracking();
            r.sensor->setAuthorizationStatus(raw);
            r.loop.advance(1.0);
        };
    };
    // Rows that set up two conditions at once pin which one wins: exercising beats a denied
    // permission, and a pause beats a locked screen. Others sit on both sides of a limit, such as
    // a Bluetooth output held 5 s or 6 s without a sample. An undecided permission matters only
    // when a Bluetooth output is in use; otherwise the result is notConnected.
    const std::vector<Case> cases = {
        {"exercising beats a denied permission",
         [](EngineRig& r) {
             r.startTracking();
             r.sensor->setAuthorizationStatus(2);
             r.engine.setExercising(true, false);
             r.loop.advance(1.0);
         },
         PostureState::exercising},
        {"denied", authorization(2), PostureState::needsPermission},
        {"restricted", authorization(1), PostureState::needsPermission},
        {"undecided, no Bluetooth output", authorization(0), PostureState::notConnected},
        {"undecided, Bluetooth output",
         [](EngineRig& r) {
             r.useOutput(EngineRig::pods);
             r.startTracking();
             r.sensor->setAuthorizationStatus(0);
             r.loop.advance(1.0);
         },
         PostureState::needsPermission},
        {"paused and away at once",
         [](EngineRig& r) {
             r.startTracking();
             r.pause.pause(PauseController::Duration::oneHour);
             r.session->emit(SessionEvent::screenIsLocked);
             r.loop.drain();
         },
         PostureState::paused},
        {"locked",
         [](EngineRig& r) {
             r.startTracking();
             r.session->emit(SessionEvent::screenIsLocked);
             r.loop.drain();
         },
         PostureState::away},
        {"idle but streaming is not away",
         [](EngineRig& r) {
             r.startTracking();
             r.session->setIdleSeconds(400);
             r.stream(6, 0);
             // A failed ASSERT returns from this lambda only, so the loop below would still
             // compare the state for this row.
             ASSERT_TRUE(r.presence.isIdle.value());
         },
         PostureState::upright},
        {"idle with the headphones off",
         [](EngineRig& r) {
             r.startTracking();
             r.session->setIdleSeconds(400);
             r.loop.advance(6);
             ASSERT_TRUE(r.presence.isIdle.value());
         },
         PostureState::away},
        {"idle with the headphones off, idle pause turned off",
         [](EngineRig& r) {
             r.settings.setPauseWhenIdle(false);
             r.startTracking();
             r.session->setIdleSeconds(400);
             r.loop.advance(6);
         },
         PostureState::notConnected},
        {"Bluetooth held 5 s without a sample",
         [](EngineRig& r) {
             r.useOutput(EngineRig::pods);
             r.engine.start();
             r.loop.advance(5);
         },
         PostureState::notConnected},
        {"Bluetooth held 6 s without a sample",
         [](EngineRig& r) {
             r.useOutput(EngineRig::pods);
             r.engine.start();
             r.loop.advance(6);
         },
         PostureState::unsupportedHeadphones},
        {"one sample in the hold",
         [](EngineRig& r) {
             r.useOutput(EngineRig::pods);
             r.engine.start();
             r.loop.advance(1);
             r.emit(0);
             r.loop.advance(5);
         },
         PostureState::notConnected},
        {"connected without a baseline",
         [](EngineRig& r) {
             r.engine.start();
             r.loop.drain();
             r.stream(2, 0);
         },
         PostureState::learning},
        {"held down past the hold", [](EngineRig& r) { r.startTracking(); r.stream(20, -20); },
         PostureState::slouching},
        {"held down within the hold", [](EngineRig& r) { r.startTracking(); r.stream(6, -20); },
         PostureState::drifting},
        {"upright", [](EngineRig& r) { r.startTracking(); r.stream(6, -2); }, PostureState::upright},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineRig r;
        c.arrange(r);
        EXPECT_EQ(r.engine.state().value(), c.expected);
        // The slouch start has to be empty in every other state, so each of those rows also checks
        // that no stale start is left behind.
        if (c.expected != PostureState::slouching) {
            EXPECT_FALSE(r.engine.slouchingSince().value());
        }
    }
}

TEST_F(PostureEngineTest, StartDerivesTheStateAtOnceAndQueuesTheRest)
{
    rig.useOutput(EngineRig::pods);
    rig.sensor->setAuthorizationStatus(2);
    rig.hub.refreshAuthorization();
    // Recording begins before start, because the publication of interest happens inside that call
    // and would otherwise be missed.
    Recorder<PostureState> states(engine.state());
    engine.start();

    // Started and derived before start returns; the route, pause and connection
    // subscriptions wait for the next turn.
    EXPECT_TRUE(engine.isRunning());
    EXPECT_TRUE(rig.presence.isStarted());
    EXPECT_TRUE(rig.route.isWatching());
    EXPECT_TRUE(rig.history.isStarted());
    EXPECT_GE(rig.loop.pendingTasks(), 3u);
    EXPECT_EQ(states.values, std::vector<PostureState>{PostureState::needsPermission});
    EXPECT_EQ(rig.calibration.device(), std::optional<std::string>(EngineRig::podsName));
    EXPECT_EQ(rig.logs.messages("posture").back(), "engine started");

    // Denied: the stream is never held.
    EXPECT_FALSE(engine.holdsMotion());
    EXPECT_EQ(rig.hub.users(), 0);
    // The queued deliveries now run and may derive the state again, but the result is the same, so
    // the list must not grow.
    rig.loop.drain();
    EXPECT_EQ(states.values, std::vector<PostureState>{PostureState::needsPermission});
}

TEST_F(PostureEngineTest, StartAndStopTwiceInARowActOnce)
{
    engine.start();
    rig.loop.drain();
    // The counts after one start and one turn are the reference. A second start that added a timer
    // or subscription would raise them, and samples would then be handled twice.
    const std::size_t timers = rig.loop.activeTimers();
    const std::size_t sampleSubscribers = rig.hub.samples().subscriberCount();
    const std::size_t pauseSubscribers = rig.pause.pausedUntil().subscriberCount();

    engine.start();
    rig.loop.drain();
    EXPECT_EQ(rig.loop.activeTimers(), timers);
    EXPECT_EQ(rig.hub.samples().subscriberCount(), sampleSubscribers);
    EXPECT_EQ(rig.pause.pausedUntil().subscriberCount(), pauseSubscribers);
    EXPECT_EQ(rig.hub.users(), 1);
    EXPECT_EQ(rig.logs.count("engine started"), 1u);

    engine.stop();
    engine.stop();
    EXPECT_EQ(rig.logs.count("engine stopped"), 1u);
    EXPECT_EQ(rig.hub.users(), 0);
    // One of the sample subscriptions belongs to the engine, so two stops in a row lower the count
    // by one, not two.
    EXPECT_EQ(rig.hub.samples().subscriberCount(), sampleSubscribers - 1);

    // A stopped engine starts again, with one set of everything.
    rig.startTracking();
    EXPECT_EQ(rig.loop.activeTimers(), timers);
    EXPECT_EQ(rig.hub.samples().subscriberCount(), sampleSubscribers);
    EXPECT_EQ(engine.state().value(), PostureState::upright);
}

TEST_F(PostureEngineTest, StopSavesReleasesAndEndsNotConnected)
{
    rig.startTracking();
    rig.stream(20, -20);
    ASSERT_EQ(engine.state().value(), PostureState::slouching);
    // Read before the stop, so that the saved values can be compared with what the engine had
    // reached while running.
    const auto working = engine.workingSeconds().value();
    const double load = engine.neck().load;
    const int activities = ProcessActivity::active();
    // With a working time of 0, the check of the saved value could pass even if nothing had been
    // stored.
    ASSERT_GT(working, 0);

    Recorder<std::optional<double>> drops(engine.drop());
    Recorder<PostureState> states(engine.state());
    engine.stop();

    // The hub's loss on release reaches no subscription: one drop and one state publication.
    EXPECT_EQ(drops.values, std::vector<std::optional<double>>{std::nullopt});
    EXPECT_EQ(states.values, std::vector<PostureState>{PostureState::notConnected});
    EXPECT_FALSE(engine.slouchingSince().value());
    EXPECT_EQ(rig.defaults.integer(PostureEngine::workingSecondsKey), working);
    // The loop does not advance between the stop and this check, so the saved date has to equal
    // the present time exactly.
    EXPECT_EQ(rig.defaults.date(PostureEngine::workingSavedAtKey), rig.loop.now());
    EXPECT_EQ(rig.defaults.doubleValue(PostureEngine::neckLoadKey), load);
    EXPECT_EQ(rig.defaults.date(PostureEngine::neckLoadSavedAtKey), rig.loop.now());
    EXPECT_EQ(rig.hub.users(), 0);
    // The count covers more than this engine, so it is compared with the value from before the
    // stop, not with 0.
    EXPECT_EQ(ProcessActivity::active(), activities - 1);
    EXPECT_FALSE(rig.presence.isStarted());
    EXPECT_FALSE(rig.route.isWatching());
    EXPECT_FALSE(rig.history.isStarted());
    EXPECT_FALSE(rig.presence.onWake);
    EXPECT_TRUE(rig.dayFile(rig.todayKey()));
    EXPECT_EQ(rig.logs.messages("posture").back(), "engine stopped");

    // Samples, queued work and ticks do nothing now.
    rig.stream(5, -20);
    EXPECT_EQ(engine.state().value(), PostureState::notConnected);
    EXPECT_EQ(engine.workingSeconds().value(), working);
}

// Work queued before a stop, and the exercise session, used to give a stopped engine a state.
TEST_F(PostureEngineTest, StoppedEngineStaysNotConnected)
{
    rig.startTracking();
    rig.hub.acquire(); // another user (an exercise) keeps the stream connected
    rig.calibration.save(HeadAttitude{3, 0, 0}); // queues a derivation
    engine.stop();
    // Without the second user, the stop would release the last hold and the stream would drop, and
    // notConnected would then be right for another reason. Here the hub is still connected, so
    // only the engine's own stopped condition can keep the queued derivation from changing the
    // state.
    ASSERT_TRUE(rig.hub.isConnected().value());
    rig.loop.drain();
    EXPECT_EQ(engine.state().value(), PostureState::notConnected);

    engine.setExercising(true, false);
    EXPECT_EQ(engine.state().value(), PostureState::notConnected);
    // The progress is still kept on a stopped engine; only the state is left alone.
    EXPECT_EQ(engine.exerciseProgress().value(), std::optional<double>(0.0));
    engine.setExercising(false, false);
    EXPECT_EQ(engine.state().value(), PostureState::notConnected);
}

TEST_F(PostureEngineTest, SetExercisingKeepsOrResetsProgress)
{
    rig.startTracking();
    engine.setExercising(true, false);
    EXPECT_EQ(engine.state().value(), PostureState::exercising);
    EXPECT_EQ(engine.exerciseProgress().value(), std::optional<double>(0.0));

    engine.setExerciseProgress(0.5);
    Recorder<std::optional<double>> progress(engine.exerciseProgress());
    engine.setExercising(true, false); // unchanged: nothing
    EXPECT_TRUE(progress.values.empty());

    // The second argument decides what happens to the progress when exercising is turned off: true
    // keeps the 0.5, while false, as in the last call of this test, clears it to empty.
    engine.setExercising(false, true);
    EXPECT_EQ(engine.exerciseProgress().value(), std::optional<double>(0.5));
    EXPECT_EQ(engine.state().value(), PostureState::upright);
    engine.setExercising(true, false);
    engine.setExercising(false, false);
    EXPECT_FALSE(engine.exerciseProgress().value());
}

// A run stopped while paused: the pause already turned the flag off and kept the progress.
TEST_F(PostureEngineTest, StopAfterAPauseClearsTheKeptProgress)
{
    rig.startTracking();
    engine.setExercising(true, false);
    engine.setExerciseProgress(0.4);
    engine.setExercising(false, true);
    ASSERT_EQ(engine.exerciseProgress().value(), std::optional<double>(0.4));

    Recorder<PostureState> states(engine.state());
    // The flag is already off, so this call has no change of mode to act on. It still has to clear
    // the kept 0.4, and does so without publishing a state.
    engine.setExercising(false, false);
    EXPECT_FALSE(engine.exerciseProgress().value());
    EXPECT_EQ(engine.state().value(), PostureState::upright);
    EXPECT_TRUE(states.values.empty()) << "the state is not derived again";

    Recorder<std::optional<double>> progress(engine.exerciseProgress());
    engine.setExercising(false, false); // nothing kept: nothing published
    EXPECT_TRUE(progress.values.empty());
}

TEST_F(PostureEngineTest, WhileExercisingTheDropMovesButNothingIsDetected)
{
    rig.startTracking();
    engine.setExercising(true, false);
    rig.stream(20, -20);
    EXPECT_EQ(engine.state().value(), PostureState::exercising);
    ASSERT_TRUE(engine.drop().value());
    // The drop approaches 20 through smoothing: each sample closes a quarter of the remaining
    // distance, so the check allows half a degree.
    EXPECT_NEAR(*engine.drop().value(), 20, 0.5);
    // The detector has seen none of the exercise samples. Otherwise 20 s with the head down would
    // already have passed the hold, and a slouch would appear as soon as the exercise ended.
    EXPECT_FALSE(engine.detector().lastSample);
    EXPECT_EQ(rig.history.today().value().slouchEpisodes, 0);

    engine.setExercising(false, false);
    EXPECT_EQ(engine.state().value(), PostureState::upright);
    // One second is enough for drifting but not for slouching, which shows that the hold starts
    // from zero after the exercise.
    rig.stream(1, -20);
    EXPECT_EQ(engine.state().value(), PostureState::drifting);
}

TEST_F(PostureEngineTest, SettingsChangeTakesEffectOnTheNextTurn)
{
    rig.startTracking();
    // A drop of 12 lies between the two thresholds, under the present 15 and over the 10 that
    // strict brings, so the same pitch changes its meaning once the setting arrives.
    rig.stream(3, -12);
    ASSERT_EQ(engine.state().value(), PostureState::upright);

    rig.settings.setSensitivity(SensitivityPreset::strict);
    // The setting is stored, but the detector keeps its old threshold until the loop turns.
    EXPECT_EQ(engine.detector().thresholdDegrees, 15);
    rig.loop.drain();
    EXPECT_EQ(engine.detector().thresholdDegrees, 10);
    EXPECT_EQ(engine.detector().holdSeconds, 8);
    rig.stream(1, -12);
    EXPECT_EQ(engine.state().value(), PostureState::drifting);
    // Together with the second before it, this makes 9 s of drop, past the strict hold of 8.
    rig.stream(8, -12);
    EXPECT_EQ(engine.state().value(), PostureState::slouching);
}

TEST_F(PostureEngineTest, DropIsThrottledBySizeAndSampleTime)
{
    struct Step {
        double after; // seconds
        double pitch;
        // A disconnect publishes an empty drop and restarts the smoothing. The next sample then
        // counts in full: -0.8 arrives as 0.8, not as a quarter step from the old value.
        bool disconnectFirst = false;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        // Lists the publications, not one entry per step. In the third row -0.48 smooths to -0.12
        // and goes out as 0.12. The first -1.0 moves it to -0.34, held back because only 0.04 s
        // have passed. The second moves it to -0.505 and goes out, 0.06 s after the last one. In
        // the last row 1.0 goes out only 0.02 s after 0.8, since the interval is still measured
        // from 0.12.
        std::vector<std::optional<double>> expected;
    };
    // The hub smooths by a quarter: from 0, a pitch of -0.36 gives a drop of 0.09.
    const std::vector<Case> cases = {
        {"0.09 degrees is held back", {{1, 0}, {1, -0.36}}, {0.0}},
        {"0.1 degrees goes out", {{1, 0}, {1, -0.4}}, {0.0, 0.1}},
        {"0.04 s after the last one is held back, 0.06 s goes out",
         {{1, 0}, {1, -0.48}, {0.04, -1.0}, {0.02, -1.0}},
         {0.0, 0.12, 0.505}},
        // The first drop after an absent one leaves the time of the last publication alone.
        {"first after an absent one",
         {{1, 0}, {1, -0.48}, {1, -0.8, true}, {0.02, -1.6}},
         {0.0, 0.12, std::nullopt, 0.8, 1.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineRig r;
        r.startTracking();
        // The drop has to be empty at the start, so that the first sample's 0.0 is a change and
        // gets recorded.
        ASSERT_FALSE(r.engine.drop().value());
        Recorder<std::optional<double>> drops(r.engine.drop());
        for (const Step& step : c.steps) {
            if (step.disconnectFirst) {
                r.sensor->reportDisconnected();
                r.loop.drain();
            }
            r.loop.advance(step.after);
            r.emit(step.pitch);
        }
        // An ASSERT, because the loop below indexes both lists and would read past the end if the
        // lengths differed.
        ASSERT_EQ(drops.values.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            ASSERT_EQ(drops.values[i].has_value(), c.expected[i].has_value()) << i;
            if (c.expected[i]) {
                EXPECT_NEAR(*drops.values[i], *c.expected[i], 1e-9) << i;
            }
        }
    }
}

TEST_F(PostureEngineTest, NewSlouchIsCountedOnceBeforeTheStateIsPublished)
{
    rig.startTracking();
    std::vector<std::int64_t> episodesAtSlouch;
    // This sink also receives the present state at once, which the comparison with slouching
    // filters out. Its checks run during the publication itself, so they prove that the episode
    // count, the slouch start and the recent list are already updated when subscribers learn of
    // the slouch.
    auto subscription = engine.state().sink([&](const PostureState& state) {
        if (state == PostureState::slouching) {
            episodesAtSlouch.push_back(rig.history.today().value().slouchEpisodes);
            EXPECT_TRUE(engine.slouchingSince().value());
            EXPECT_EQ(engine.recentEpisodes().value().size(), 1u);
        }
    });
    rig.stream(18, -20);
    const std::optional<Date> since = engine.slouchingSince().value();
    ASSERT_TRUE(since);
    // Ten more seconds in the same slouch must neither add an episode nor move its start.
    rig.stream(10, -20);

    EXPECT_EQ(episodesAtSlouch, std::vector<std::int64_t>{1});
    EXPECT_EQ(rig.history.today().value().slouchEpisodes, 1);
    EXPECT_EQ(engine.recentEpisodes().value(), std::vector<Date>{*since});
    EXPECT_EQ(engine.slouchingSince().value(), since);
    EXPECT_EQ(rig.logs.count("slouching"), 1u);
    EXPECT_TRUE(rig.history.isDirty());

    rig.stream(3, 0);
    EXPECT_EQ(engine.state().value(), PostureState::upright);
    EXPECT_FALSE(engine.slouchingSince().value());
}

// The start of a slouch is told when a slouch begins and when it ends, not again with every
// sample: each telling refreshes what shows it.
TEST_F(PostureEngineTest, SlouchStartIsToldOnlyWhenItChanges)
{
    rig.startTracking();
    Recorder<std::optional<Date>> since(engine.slouchingSince());
    rig.stream(10, 0);
    EXPECT_TRUE(since.values.empty()) << since.values.size() << " tellings while upright";
    rig.stream(25, -20);
    // Guards the count below: without a real slouch, the two publications expected for its begin
    // and end could not be told from other changes.
    ASSERT_EQ(engine.state().value(), PostureState::slouching);
    rig.stream(3, 0);
    ASSERT_EQ(since.values.size(), 2u);
    EXPECT_TRUE(since.values[0]);
    EXPECT_FALSE(since.values[1]);
}

// Step by step, in one run: the hold is relaxed (a still head may be read late) exactly while
// the engine holds the stream and its detector times neither a hold nor a dip.
TEST_F(PostureEngineTest, TheMotionHoldIsRelaxedWhileTheDetectorTimesNothing)
{
    struct Step {
        const char* name;
        std::function<void(EngineRig&)> act;
        bool relaxed;
    };
    // Each row continues from the state the row before it left. The dip shows this: after 0.5 s
    // with the head up the grace is still running, and 1.5 s more outlasts it, so the drop is
    // forgotten and the hold is relaxed again. A slouch in progress is relaxed too, because the
    // detector keeps no timer running outside upright. A second holder ends the relaxation even
    // though the engine itself has nothing to time.
    const std::vector<Step> steps = {
        {"upright", [](EngineRig& r) { r.startTracking(); }, true},
        {"dropped: the hold runs", [](EngineRig& r) { r.stream(2, -20); }, false},
        {"back up for a moment: the dip's grace runs", [](EngineRig& r) { r.stream(0.5, 0); }, false},
        {"the dip outlasted the grace", [](EngineRig& r) { r.stream(1.5, 0); }, true},
        {"slouching", [](EngineRig& r) { r.stream(17, -20); }, true},
        {"another holder", [](EngineRig& r) { r.hub.acquire(); }, false},
        {"alone again", [](EngineRig& r) { r.hub.release(); }, true},
        {"paused: nothing held", [](EngineRig& r) {
             r.pause.pause(PauseController::Duration::thirtyMinutes);
             r.loop.drain();
         }, false},
        {"resumed", [](EngineRig& r) {
             r.pause.resume();
             r.loop.drain();
             r.stream(1, 0);
         }, true},
        {"stopped", [](EngineRig& r) { r.engine.stop(); }, false},
    };
    for (const Step& step : steps) {
        step.act(rig);
        EXPECT_EQ(rig.hub.isRelaxed(), step.relaxed) << step.name;
    }
    // The row that acquired the hub was matched by the next one's release, so after the engine's
    // stop no user may remain.
    ASSERT_EQ(rig.hub.users(), 0);
}

TEST_F(PostureEngineTest, PauseEndsASlouchAndTheHoldRunsAgainAfterIt)
{
    rig.startTracking();
    rig.stream(18, -20);
    ASSERT_EQ(engine.state().value(), PostureState::slouching);

    rig.pause.pause(PauseController::Duration::thirtyMinutes);
    rig.loop.drain();
    EXPECT_EQ(engine.state().value(), PostureState::paused);
    // The pause resets the detector itself, not only the published state. If it still said
    // slouching, the resumed engine would go on with the old slouch without a new hold.
    EXPECT_EQ(engine.detector().state, PostureDetector::State::upright);
    EXPECT_EQ(rig.hub.users(), 0);

    rig.pause.resume();
    rig.loop.drain();
    // These 10 s alone don't reach the hold, and the state is only drifting, so the 18 s before
    // the pause no longer count. Six more seconds complete it and make the second episode of the
    // day.
    rig.stream(10, -20);
    EXPECT_EQ(engine.state().value(), PostureState::drifting);
    rig.stream(6, -20);
    EXPECT_EQ(engine.state().value(), PostureState::slouching);
    EXPECT_EQ(rig.history.today().value().slouchEpisodes, 2);
    EXPECT_EQ(engine.recentEpisodes().value().size(), 2u);
}

TEST_F(PostureEngineTest, BaselineChangeDuringASlouch)
{
    struct Case {
        const char* name;
        std::function<void(EngineRig&)> change;
        PostureState expected;
        // After one more second with the head down.
        PostureState expectedLater;
    };
    // Two of the rows move the baseline by the same degree and differ only in what happens to the
    // running slouch: learn keeps it, while save drops the timers, so that a second later the head
    // is drifting again.
    const std::vector<Case> cases = {
        {"a learned correction moves the baseline only", [](EngineRig& r) { r.calibration.learn(1, 0); },
         PostureState::slouching, PostureState::slouching},
        {"a manual calibration starts the hold afresh",
         [](EngineRig& r) { r.calibration.save(HeadAttitude{1, 0, 0}); }, PostureState::upright,
         PostureState::drifting},
        {"a forgotten baseline means learning", [](EngineRig& r) { r.calibration.forget(); },
         PostureState::learning, PostureState::learning},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineRig r;
        r.startTracking();
        r.stream(18, -20);
        ASSERT_EQ(r.engine.state().value(), PostureState::slouching);
        c.change(r);
        r.loop.drain();
        EXPECT_EQ(r.engine.state().value(), c.expected);
        r.stream(1, -20);
        EXPECT_EQ(r.engine.state().value(), c.expectedLater);
        if (c.expected == PostureState::learning) {
            // A drop is measured from a baseline, so once that is forgotten there is nothing to
            // publish, although samples still arrive.
            EXPECT_FALSE(r.engine.drop().value());
        } else {
            ASSERT_TRUE(r.engine.drop().value());
            // The baseline is now at 1 and the pitch at -20, so the drop is 21 in both rows that
            // keep a baseline.
            EXPECT_NEAR(*r.engine.drop().value(), 21, 0.5);
        }
    }
}

TEST_F(PostureEngineTest, ReturnAfterAnAbsenceRestsTheLoadAndMayCountAsABreak)
{
    struct Case {
        double seconds;
        bool isBreak;
    };
    // The two values around the limit show that an absence counts as a break from exactly 600 s
    // on.
    for (const Case c : {Case{540, false}, Case{599, false}, Case{600, true}}) {
        SCOPED_TRACE(c.seconds);
        EngineRig r;
        r.startTracking();
        r.stream(20, -30);
        // The head comes up before the absence, so the slouch is over and its one episode is
        // already in the list when the screen locks.
        r.stream(2, 0);
        const double load = r.engine.neck().load;
        const auto working = r.engine.workingSeconds().value();
        ASSERT_GT(load, 0);
        ASSERT_EQ(r.engine.recentEpisodes().value().size(), 1u);

        r.session->emit(SessionEvent::screenIsLocked);
        r.loop.drain();
        ASSERT_EQ(r.engine.state().value(), PostureState::away);
        const Date left = r.loop.now();
        r.loop.advance(c.seconds);
        // Sets the clock to exactly the intended absence. Both the 599 and 600 s limit and the
        // tight comparison of the load depend on this length.
        r.loop.setNow(left + c.seconds);
        r.session->emit(SessionEvent::screenIsUnlocked);
        r.loop.drain();

        // The load halves every 600 s of rest: after 600 s half of it is left, and after 540 s
        // about 0.54. This applies to short absences too, whether or not they count as a break.
        EXPECT_NEAR(r.engine.load().value(), load * std::exp2(-c.seconds / 600), 1e-12);
        EXPECT_EQ(r.engine.neck().trend, 0);
        EXPECT_TRUE(r.engine.movement().pitches.empty());
        EXPECT_EQ(r.logs.count("back from a break"), c.isBreak ? 1u : 0u);
        // A short absence leaves the working time as it was, so the time away is not added to it
        // either.
        EXPECT_EQ(r.engine.workingSeconds().value(), c.isBreak ? 0 : working);
        EXPECT_EQ(r.engine.recentEpisodes().value().size(), c.isBreak ? 0u : 1u);
        if (c.isBreak) {
            // The zero is saved at once, without waiting for a stop.
            EXPECT_EQ(r.defaults.integer(PostureEngine::workingSecondsKey), 0);
        }
    }
}

// Gone while not tracked: the absence began when the presence monitor says, not now.
TEST_F(PostureEngineTest, AbsenceBegunUntrackedCountsFromAbsentSince)
{
    rig.startTracking();
    rig.stream(30, 0);
    rig.loop.advance(5); // the headphones are off
    ASSERT_EQ(engine.state().value(), PostureState::notConnected);

    // The idle time is already 400 s when the monitor first sees it. The engine itself is away for
    // only about 255 s after that, too short for a break, but counted from the start of the idle
    // time the absence is about 650 s, past the 600 needed.
    rig.session->setIdleSeconds(400);
    rig.loop.advance(5);
    ASSERT_EQ(engine.state().value(), PostureState::away);
    rig.loop.advance(250);
    rig.session->setIdleSeconds(0);
    rig.loop.advance(5);
    // Only the end of the absence is checked here, because the headphones are still off and the
    // state does not return to upright.
    EXPECT_NE(engine.state().value(), PostureState::away);
    EXPECT_EQ(rig.logs.count("back from a break"), 1u);
    EXPECT_EQ(engine.workingSeconds().value(), 0);
}

TEST_F(PostureEngineTest, BluetoothOutputAsksForAccessWhenTheHubWantsIt)
{
    rig.sensor->setAuthorizationStatus(0);
    rig.hub.requestAccess();
    rig.loop.advance(31); // the request gives up; the hub still wants access
    ASSERT_TRUE(rig.hub.wantsAccess());
    ASSERT_FALSE(rig.hub.isRequestingAccess().value());

    engine.start();
    rig.loop.drain();
    // Without a Bluetooth output, starting the engine must not ask for access, even though the hub
    // still wants it.
    EXPECT_EQ(engine.state().value(), PostureState::notConnected);
    EXPECT_FALSE(rig.hub.isRequestingAccess().value());

    rig.useOutput(EngineRig::pods);
    EXPECT_EQ(engine.state().value(), PostureState::needsPermission);
    EXPECT_TRUE(rig.hub.isRequestingAccess().value());
}

TEST_F(PostureEngineTest, WakeRestartsTheStream)
{
    rig.startTracking();
    // Starting to track has already started the stream, so the wake is judged by whether this
    // number grows.
    const int starts = rig.sensor->streamStarts();
    rig.session->emit(SessionEvent::willSleep);
    rig.session->emit(SessionEvent::didWake);
    rig.loop.drain();
    EXPECT_GT(rig.sensor->streamStarts(), starts);
}

TEST_F(PostureEngineTest, ProcessActivityRunsWhileHoldingAConnectedStream)
{
    // Other holders may exist in the process, so each check below is relative to this count.
    const int before = ProcessActivity::active();
    engine.start();
    rig.loop.drain();
    EXPECT_EQ(ProcessActivity::active(), before); // held, not connected yet
    rig.stream(1, 0);
    EXPECT_EQ(ProcessActivity::active(), before + 1);
    ASSERT_TRUE(engine.activity());
    EXPECT_EQ(engine.activity()->options(), 0x00EFFFFFu);
    EXPECT_EQ(engine.activity()->reason(), "Watching head posture");
    rig.loop.advance(5); // silence: the connection is lost
    EXPECT_EQ(ProcessActivity::active(), before);
    // The engine never let go of the stream during the silence, so a new sample is enough to bring
    // back the connection and with it the activity.
    rig.stream(1, 0);
    EXPECT_EQ(ProcessActivity::active(), before + 1);
    engine.stop();
    EXPECT_EQ(ProcessActivity::active(), before);
}

TEST_F(PostureEngineTest, StateSubscriberMayStopTheEngine)
{
    rig.startTracking();
    // The stop arrives while the engine is still publishing slouching for a sample. Whatever it
    // does after that publication must not overwrite notConnected or bring back the slouch start.
    auto subscription = engine.state().sink([&](const PostureState& state) {
        if (state == PostureState::slouching)
            engine.stop();
    });
    rig.stream(18, -20);
    EXPECT_FALSE(engine.isRunning());
    EXPECT_EQ(engine.state().value(), PostureState::notConnected);
    EXPECT_FALSE(engine.slouchingSince().value());
    EXPECT_EQ(rig.hub.users(), 0);
    // Read after the stop, so that any sample still being counted would show as a difference.
    const auto working = engine.workingSeconds().value();
    rig.stream(5, -20);
    EXPECT_EQ(engine.workingSeconds().value(), working);
    EXPECT_EQ(engine.state().value(), PostureState::notConnected);
}

// The first state publication happens inside start: stopping there leaves nothing behind.
TEST_F(PostureEngineTest, StopInsideStartLeavesNoClockOrSubscription)
{
    const std::size_t timers = rig.loop.activeTimers();
    // Without dropFirst the sink would run while subscribing and stop the engine before it had
    // started. The stop publishes a state as well, which calls stop again from inside the first
    // one; that nested call has to do nothing.
    auto subscription = engine.state().publisher().dropFirst().sink([&](const PostureState&) { engine.stop(); });
    // A denied permission makes start publish needsPermission before it returns, and that
    // publication triggers the stop in the sink.
    rig.sensor->setAuthorizationStatus(2);
    rig.hub.refreshAuthorization();
    engine.start();
    rig.loop.drain();
    EXPECT_FALSE(engine.isRunning());
    EXPECT_EQ(engine.state().value(), PostureState::notConnected);
    EXPECT_EQ(rig.loop.activeTimers(), timers);
    EXPECT_EQ(rig.hub.samples().subscriberCount(), 0u);
    EXPECT_EQ(rig.route.isBluetooth.subscriberCount(), 0u);
}

TEST_F(PostureEngineTest, HeadWeightAndBandFollowThePublishedValues)
{
    engine.start();
    rig.loop.drain();
    EXPECT_FALSE(engine.headWeight());
    rig.stream(2, 0);
    EXPECT_EQ(engine.state().value(), PostureState::learning);
    // Samples arrive by now, but without a baseline there is no drop, and so no weight either.
    EXPECT_FALSE(engine.headWeight());

    rig.calibration.save(HeadAttitude{0, 0, 0});
    rig.loop.drain();
    rig.stream(2, -30);
    ASSERT_TRUE(engine.drop().value());
    // Compared for exact equality with a weight computed from the published drop, so the two can't
    // disagree on screen when a smaller change has been held back by the throttle.
    EXPECT_EQ(engine.headWeight(), NeckLoad::headWeight(*engine.drop().value()));
    const auto [band, load] = engine.loadBand();
    EXPECT_EQ(load, engine.load().value());
    EXPECT_EQ(band, NeckLoad::band(load));
}

TEST_F(PostureEngineTest, LogsItsLifeInOrder)
{
    rig.startTracking();
    rig.stream(18, -20);
    rig.session->emit(SessionEvent::screenIsLocked);
    rig.loop.drain();
    const Date left = rig.loop.now();
    rig.loop.advance(600);
    // Exactly the 600 s that count as a break, without which its message would be missing from the
    // list below.
    rig.loop.setNow(left + 600);
    rig.session->emit(SessionEvent::screenIsUnlocked);
    rig.loop.drain();
    engine.stop();

    // The order carries some rules of its own: the hold is taken before the engine reports itself
    // started, the slouch is logged before the state changes to slouching, and the hold is given
    // up on leaving and taken again on return.
    EXPECT_TRUE(test::loggedInOrder(rig.logs,
                                    {"motion hold=true", "engine started", "state learning", "state upright",
                                     "state drifting", "slouching", "state slouching", "state away",
                                     "motion hold=false", "back from a break", "motion hold=true", "engine stopped"},
                                    "posture"))
        << testing::PrintToString(rig.logs.messages("posture"));
    for (const platform::LogEntry& entry : rig.logs.entries()) {
        // Searching backwards from position 0 can match only at the beginning, so this picks out
        // messages that start with the word and passes over the plain slouching message, whose
        // level is not checked.
        if (entry.message.rfind("state ", 0) == 0) {
            EXPECT_EQ(entry.level, platform::LogLevel::debug);
        }
    }
}

} // namespace
} // namespace nulva
