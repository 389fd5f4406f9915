/*
 * Plays the whole neck break through the coordinator and checks what a run leaves behind: phases,
 * cues, log lines, the record on disk, the break count and the neck load. WearerRun joins a
 * session rig to a scripted wearer; its loop moves the clock one sample at a time and lets the
 * wearer answer the session's current state. A table pairs ways of playing the run with expected
 * outcomes, and one loop checks the shared part before each scenario's own check. The replay test
 * takes the head movements from a recording instead, so it only has to advance the loop.
 */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ScriptedWearer.h"
#include "SessionRig.h"
#include "exercises/ExerciseCoordinator.h"
#include "exercises/ExerciseSession.h"
#include "platform/motion/ReplayMotionManager.h"
#include "posture/NeckLoad.h"

namespace nulva::test {
namespace {

using Phase = ExerciseSession::Phase;

// Both the runs and the expected reliefs start from this value, so a change here moves the two
// together.
constexpr double startLoad = 0.9;

// One neck break through the coordinator, the wearer at 25 Hz.
struct WearerRun {
    explicit WearerRun(Wearer w)
        : wearer(w)
    {
        // Headphones and load come before the start: the session has to begin measured, and the
        // record's loadBefore has to equal startLoad.
        rig.wearHeadphones();
        rig.setLoad(startLoad);
        coordinator.start();
        session = coordinator.session().value();
        startedAt = rig.loop.uptime();
    }

    double now() const { return rig.loop.uptime() - startedAt; }

    // Samples until stop says so or the run ends (at most max seconds).
    void until(const std::function<bool()>& stop, double max = 400)
    {
        // The stop condition is asked before each sample, so the loop ends right after the sample
        // that made it true. The limit counts from the start of the run, not from this call: with
        // max 43 and 20 s already played, at most 23 s more are run.
        while (session->isActive() && now() < max && !stop()) {
            rig.loop.advance(sampleInterval);
            // With the headphones off time still passes, so the session's waits and clock steps go
            // on without samples.
            if (headphonesOn)
                rig.sample(wearer.step(*session, now()));
        }
    }

    void takeOff()
    {
        // Clearing the flag keeps until() from feeding samples while the rig's headphones are off.
        headphonesOn = false;
        rig.takeOffHeadphones();
    }

    void putOn()
    {
        headphonesOn = true;
        // The headphones come back at the wearer's last attitude, so the head is where the script
        // left it.
        rig.putOnHeadphones(wearer.attitude);
    }

    std::size_t logged(const std::string& suffix) const
    {
        std::size_t n = 0;
        for (const std::string& line : rig.exerciseLog()) {
            // The length is tested first because the subtraction is unsigned and would wrap for a
            // line shorter than the suffix.
            if (line.size() >= suffix.size() && line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
                ++n;
        }
        return n;
    }

    // The rig stays declared before the coordinator, which is built from its services and so has
    // to be destroyed before it.
    SessionRig rig;
    ExerciseCoordinator coordinator{rig.services};
    std::shared_ptr<ExerciseSession> session;
    Wearer wearer;
    bool headphonesOn = true;
    double startedAt = 0;
};

double loadAfterReliefs(int exercises)
{
    // Reliefs multiply instead of adding up: each exercise takes its share of what the earlier
    // ones left. With two factors of 0.1, a load of 0.9 becomes 0.81 and then 0.729. The argument
    // must not exceed the number of exercises in the routine, as it bounds the index.
    double load = startLoad;
    const auto& all = Routine::neckBreak().exercises;
    for (int i = 0; i < exercises; ++i)
        load *= 1 - NeckLoad::reliefFactor(all[std::size_t(i)].id);
    return load;
}

struct Scenario {
    const char* name;
    Wearer wearer;
    // Plays the run (the wearer already started).
    std::function<void(WearerRun&)> play;
    // repsDone of the one record on disk; absent: no day file.
    std::optional<int> recorded;
    // A break counts from half of the steps on, so of 21 steps 10 give none and 11 give one.
    int breaksTaken;
    std::function<void(WearerRun&)> check;
};

Wearer wearer(Wearer::Head head = Wearer::Head::following, double reach = 1)
{
    Wearer w;
    w.head = head;
    w.reach = reach;
    return w;
}

void closeAfterReps(WearerRun& run, int reps)
{
    run.until([&run, reps] { return run.session->repsDone().value() >= reps; });
    run.coordinator.close();
}

// Headphones off in the hold of the step after the given completed ones; back after the
// given seconds, or never.
void loseInHold(WearerRun& run, int reps, std::optional<double> backAfter)
{
    // Five completed steps, for example, mean the sixth: the first exercise has four, so the
    // headphones go during turn#1.
    run.until([&run, reps] {
        return run.session->repsDone().value() == reps && run.session->phase().value() == Phase::holding;
    });
    run.takeOff();
    if (!backAfter) {
        // No stop condition: the run goes on until the session ends by itself or the limit is
        // reached.
        run.until([] { return false; });
        return;
    }
    const double offAt = run.now();
    run.until([&run, offAt, backAfter] { return run.now() - offAt >= *backAfter; });
    EXPECT_EQ(run.session->phase().value(), Phase::waitingForAirPods);
    const std::string cue = run.session->currentStep().cueKey;
    // The count is taken before the headphones return, so that any repeat of this step's cue would
    // show as a difference.
    const std::size_t cues = run.rig.speech.count(cue);
    run.putOn();
    EXPECT_EQ(run.session->phase().value(), Phase::centering) << "the step again";
    // Waiting until the step is completed covers its centring too, the moment at which a cue would
    // otherwise be spoken.
    run.until([&run, reps] { return run.session->repsDone().value() > reps; });
    EXPECT_EQ(run.rig.speech.count(cue), cues) << "begun again unannounced";
    run.until([] { return false; });
}

TEST(ExerciseScenarioTest, AScriptedWearer)
{
    const std::vector<Scenario> scenarios = {
        {"well", wearer(), [](WearerRun& run) { run.until([] { return false; }); }, 21, 1,
            [](WearerRun& run) {
                EXPECT_EQ(run.session->phase().value(), Phase::finished);
                EXPECT_EQ(run.rig.speech.count("cue.finished"), 1u);
                EXPECT_EQ(run.rig.telemetry.count("routine.finish"), 1u);
                EXPECT_EQ(run.rig.haptics.taps, 21);
                EXPECT_NEAR(run.rig.posture.engine.load().value(), loadAfterReliefs(7), 1e-9);
                EXPECT_EQ(run.logged("not reached, centering again"), 0u);
                // The day can be dereferenced unchecked here, because the shared checks have
                // already asserted it for a scenario that expects a record.
                const auto day = run.rig.dayFile();
                const RoutineRecord& record = day->routines[0];
                EXPECT_EQ(record.exercises, std::optional<std::int64_t>(7));
                EXPECT_EQ(record.loadBefore, std::optional<double>(startLoad));
                ASSERT_TRUE(record.loadAfter);
                EXPECT_NEAR(*record.loadAfter, loadAfterReliefs(7), 1e-9);
            }},
        {"closed after 10 steps", wearer(), [](WearerRun& run) { closeAfterReps(run, 10); }, 10, 0,
            [](WearerRun& run) {
                EXPECT_EQ(run.rig.dayFile()->routines[0].exercises, std::optional<std::int64_t>(2));
            }},
        {"closed after 11 steps", wearer(), [](WearerRun& run) { closeAfterReps(run, 11); }, 11, 1, {}},
        {"short of the target", wearer(Wearer::Head::following, 0.6),
            [](WearerRun& run) {
                // The countdown takes 3 s and each failed try 15 s, so 50 s hold three tries and
                // the centring of a fourth: three log lines, four cues.
                run.until([] { return false; }, 3 + 50);
                run.coordinator.close();
            },
            std::nullopt, 0,
            [](WearerRun& run) {
                EXPECT_EQ(run.logged("lookDownUp#0 not reached, centering again"), 3u);
                EXPECT_EQ(run.rig.speech.count("cue.lookDown"), 4u) << "said again on every centring";
            }},
        {"a still head", wearer(Wearer::Head::still),
            [](WearerRun& run) {
                // Two tries of 15 s fit into 40 s and a third does not, hence two log lines.
                run.until([] { return false; }, 3 + 40);
                run.coordinator.close();
            },
            std::nullopt, 0,
            [](WearerRun& run) {
                EXPECT_EQ(run.logged("not reached, centering again"), 2u);
                EXPECT_EQ(run.rig.speech.count("cue.center"), 0u);
            }},
        {"a head never still", wearer(Wearer::Head::restless),
            [](WearerRun& run) {
                run.until([] { return false; }, 3 + 40);
                EXPECT_EQ(run.session->phase().value(), Phase::centering);
                run.coordinator.close();
            },
            std::nullopt, 0,
            [](WearerRun& run) {
                EXPECT_EQ(run.rig.speech.count("cue.center"), 1u);
                EXPECT_EQ(run.rig.speech.count("cue.lookDown"), 0u);
            }},
        {"headphones lost mid-rep, back within 10 s", wearer(), [](WearerRun& run) { loseInHold(run, 5, 6.0); }, 21, 1,
            [](WearerRun& run) {
                // Six seconds away are less than the ten after which the session goes on by the
                // clock.
                EXPECT_FALSE(run.session->isTimedOnly().value());
                EXPECT_EQ(run.logged("AirPods gone, going on by the clock"), 0u);
            }},
        {"headphones lost mid-rep for good", wearer(), [](WearerRun& run) { loseInHold(run, 5, std::nullopt); }, 21, 1,
            [](WearerRun& run) {
                EXPECT_TRUE(run.session->isTimedOnly().value());
                EXPECT_EQ(run.logged("turn#1 AirPods gone, going on by the clock"), 1u);
                EXPECT_EQ(run.rig.speech.count("cue.finished"), 1u);
            }},
    };
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        // The wearer is passed by value, so each run moves its own copy and the table stays as
        // written.
        WearerRun run(scenario.wearer);
        scenario.play(run);
        EXPECT_FALSE(run.session->isActive());
        EXPECT_FALSE(run.rig.posture.engine.exerciseProgress().value()) << "no progress left behind";
        EXPECT_FALSE(run.rig.posture.engine.isExercising());
        EXPECT_EQ(run.rig.breaks.taken, scenario.breaksTaken);
        const auto day = run.rig.dayFile();
        if (scenario.recorded) {
            // A failed ASSERT leaves the whole test, so the later scenarios are then not played;
            // the checks below need the day and its single record.
            ASSERT_TRUE(day) << "the day file on disk";
            ASSERT_EQ(day->routines.size(), 1u);
            const RoutineRecord& record = day->routines[0];
            EXPECT_EQ(record.routineID, "neckBreak");
            EXPECT_EQ(record.repsDone, *scenario.recorded);
            EXPECT_EQ(record.repsTotal, 21);
            EXPECT_EQ(record.startedAt, run.session->startedAt());
            EXPECT_EQ(record.seconds, std::int64_t(run.session->elapsed()));
        } else {
            EXPECT_TRUE(!day || day->routines.empty());
        }
        // A scenario without extra checks has an empty function here, and calling that would
        // throw.
        if (scenario.check)
            scenario.check(run);
    }
}

// ---- A recorded wearer ----

// The recording: the first exercise done well, then silence 1.5 s into the first hold of
// the second. Set NULVA_WRITE_EXERCISE_RECORDING to a path to write it again from the
// scripted wearer.
std::filesystem::path recordingPath()
{
    return std::filesystem::path(NULVA_EXERCISES_TEST_DATA) / "first-exercise-then-silence.motion";
}

void writeRecording(const std::string& path)
{
    WearerRun run(wearer());
    std::ofstream out(path);
    out << "# nulva-motion 1\n# The first exercise done well, then silence mid-hold.\nt,pitch,roll,yaw\n";
    out << "0.00,0.000,0.000,0.000\n";
    // A negative value means that the second exercise's first hold has not been seen yet.
    double holdingSince = -1;
    while (run.now() < 200) {
        run.rig.loop.advance(sampleInterval);
        const HeadAttitude& head = run.wearer.step(*run.session, run.now());
        run.rig.sample(head);
        char row[96];
        std::snprintf(row, sizeof row, "%.2f,%.3f,%.3f,%.3f\n", run.now(), head.pitch, head.roll, head.yaw);
        out << row;
        // Indexes count from zero, so 1 is the second exercise. Only the first such sample sets
        // the time, or the 1.5 s would never run out.
        if (run.session->exerciseIndex().value() == 1 && run.session->phase().value() == Phase::holding
            && holdingSince < 0)
            holdingSince = run.now();
        if (holdingSince >= 0 && run.now() - holdingSince >= 1.5)
            break;
    }
}

TEST(ExerciseReplayTest, ARecordedWearerThenSilenceGoesOnByTheClock)
{
    // Writing comes before the rig is built, so a path equal to recordingPath() is already fresh
    // when it is replayed.
    if (const char* path = std::getenv("NULVA_WRITE_EXERCISE_RECORDING"))
        writeRecording(path);

    SessionRig rig([] { return std::make_shared<platform::ReplayMotionManager>(recordingPath()); });
    // The session must find a connected hub, a baseline and the load when it starts. Draining the
    // loop delivers the first row; without it the run could begin by the clock.
    rig.posture.engine.start();
    rig.posture.calibration.save(HeadAttitude{});
    rig.setLoad(startLoad);
    rig.loop.drain();
    ASSERT_TRUE(rig.posture.hub.isConnected().value()) << "the recording's first row";
    ExerciseCoordinator coordinator(rig.services);
    coordinator.start();
    const auto session = coordinator.session().value();
    EXPECT_FALSE(session->isTimedOnly().value());

    // At most 400 s are played, so a session that hangs fails the checks instead of looping
    // forever.
    for (int i = 0; i < 4000 && session->isActive(); ++i)
        rig.loop.advance(0.1);

    const auto lines = rig.exerciseLog();
    auto count = [&lines](const std::string& prefix) {
        std::size_t n = 0;
        // Searching backwards from position 0 can match only at the start of the line, which makes
        // this a prefix test.
        for (const auto& line : lines)
            n += line.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    };
    EXPECT_EQ(count("lookDownUp#"), 4u * 4) << "begin, centred, reached, done for each step";
    EXPECT_EQ(count("turn#0 reached side=1.0"), 1u);
    EXPECT_EQ(count("turn#0 AirPods gone, going on by the clock"), 1u);
    EXPECT_EQ(count("turn#0 done after"), 1u);
    EXPECT_EQ(count("lookDownUp#0 not reached"), 0u);

    EXPECT_EQ(session->phase().value(), Phase::finished);
    const auto day = rig.dayFile();
    ASSERT_TRUE(day);
    ASSERT_EQ(day->routines.size(), 1u);
    // The whole record is compared at once, so a field left unset here must be unset on disk as
    // well.
    RoutineRecord expected;
    expected.routineID = "neckBreak";
    expected.startedAt = session->startedAt();
    expected.seconds = std::int64_t(session->elapsed());
    expected.repsDone = 21;
    expected.repsTotal = 21;
    expected.exercises = 7;
    expected.loadBefore = startLoad;
    expected.loadAfter = session->loadAfter().value();
    EXPECT_EQ(day->routines[0], expected);
    ASSERT_TRUE(expected.loadAfter);
    // The expected loadAfter came from the session itself, so the value is checked here against
    // the reliefs computed independently.
    EXPECT_NEAR(*expected.loadAfter, loadAfterReliefs(7), 1e-9);
    EXPECT_EQ(rig.breaks.taken, 1);
}

} // namespace
} // namespace nulva::test
