/*
 * Throws seeded random events at a session and checks after each sample that its rules still hold.
 * A simulated wearer follows the routine while wild samples, headphone changes, pauses, resumes,
 * skips and closes break in. Once the session has stopped, the events go on and nothing observed
 * may change any more. A broken rule comes back as text, which the test reports with its seed so
 * that the run can be repeated.
 */
#include <memory>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "ScriptedWearer.h"
#include "SessionRig.h"
#include "exercises/ExerciseCoordinator.h"
#include "exercises/ExerciseSession.h"

namespace nulva::test {
namespace {

using Phase = ExerciseSession::Phase;

// What must hold whatever happens, checked after every event.
struct Observed {
    Phase phase;
    int reps;
    double progress;
    int exercise;
    int step;
    // The sizes are enough to notice new speech or telemetry, since the recorders only append.
    std::size_t spoken;
    std::size_t telemetry;

    // Compares all members, progress exactly too: a stopped session must not move by even a
    // rounding error.
    bool operator==(const Observed&) const = default;
};

Observed observe(const ExerciseSession& session, const SessionRig& rig)
{
    return {session.phase().value(), session.repsDone().value(), session.holdProgress().value(),
        session.exerciseIndex().value(), session.stepIndex().value(), rig.speech.spoken.size(),
        rig.telemetry.events.size()};
}

// One run of random events; returns a failure description, empty when every rule held.
std::string runSeed(unsigned seed)
{
    std::mt19937 random(seed);
    // Each call draws from the one generator, so adding, removing or reordering calls changes what
    // every seed does.
    auto chance = [&random](double p) { return std::uniform_real_distribution<double>(0, 1)(random) < p; };

    SessionRig rig;
    const bool headphones = chance(0.8);
    if (headphones)
        rig.wearHeadphones();
    else
        rig.goWithoutHeadphones();
    ExerciseCoordinator coordinator(rig.services);
    coordinator.start();
    // Kept here because close makes the coordinator drop the session, while the checks go on
    // reading it.
    const auto session = coordinator.session().value();
    const int total = session->totalReps();

    Wearer wearer;
    bool on = headphones;
    int jolt = 0;
    // Negative means that the session was not holding at the last look.
    double holdingSince = -1;
    std::optional<Observed> stopped;
    for (int i = 0; i < 1500; ++i) {
        const double now = i * sampleInterval;
        rig.loop.advance(sampleInterval);

        // Mostly a wearer doing the routine, now and then a few wild samples.
        if (chance(0.01))
            jolt = std::uniform_int_distribution<int>(1, 12)(random);
        // A jolt replaces the wearer's sample for 1 to 12 turns; the wearer does not step
        // meanwhile and carries on afterwards.
        if (on) {
            if (jolt > 0) {
                --jolt;
                rig.sample(HeadAttitude{std::uniform_real_distribution<double>(-40, 40)(random),
                    std::uniform_real_distribution<double>(-30, 30)(random),
                    std::uniform_real_distribution<double>(-60, 60)(random)});
            } else {
                rig.sample(wearer.step(*session, now));
            }
        }
        if (chance(0.004)) {
            on = !on;
            if (on)
                rig.putOnHeadphones(wearer.attitude);
            else
                rig.takeOffHeadphones();
        }
        // Resuming is likelier than pausing, so a pause lasts about 50 samples on average (1 /
        // 0.02) and most of the run is left for exercising.
        if (chance(0.003))
            session->pause();
        if (chance(0.02))
            session->resume();
        if (chance(0.0015))
            session->skip();
        if (chance(0.0004))
            coordinator.close();

        const Observed seen = observe(*session, rig);
        if (seen.reps > total)
            return "reps over the total";
        // Written as a negated range so that NaN, which fails both comparisons, is reported as
        // well.
        if (!(seen.progress >= 0 && seen.progress <= 1))
            return "hold progress out of 0...1: " + std::to_string(seen.progress);
        if (rig.posture.history.today().value().routines.size() > 1)
            return "more than one record";
        if (stopped) {
            if (seen != *stopped)
                return "a stopped session changed";
            continue;
        }
        // Reached once, on the first look after the end: the engine must be released, and a record
        // must exist exactly when a step was completed.
        if (!session->isActive()) {
            stopped = seen;
            if (rig.posture.engine.exerciseProgress().value())
                return "progress left on the engine";
            if (rig.posture.engine.isExercising())
                return "the engine still exercising";
            if (session->didRecord() != (seen.reps > 0))
                return "recorded without a step, or a step not recorded";
            continue;
        }
        if (seen.phase == Phase::holding) {
            if (holdingSince < 0)
                holdingSince = now;
            // A hold ends by its time, a drop, a lost connection (3 s of silence) or a pause.
            if (now - holdingSince > session->currentStep().hold + 5)
                return "stuck in holding";
        } else {
            holdingSince = -1;
        }
    }
    // A run still going after the last event is ended here, so that the day file is checked for it
    // too.
    if (session->isActive())
        coordinator.close();
    if (const auto day = rig.dayFile(); day && day->routines.size() > 1)
        return "more than one record";
    return {};
}

// Two hundred seeds in four parts, so that they run side by side.
class ExerciseRandomTest : public testing::TestWithParam<unsigned> {};

TEST_P(ExerciseRandomTest, SeededRunsKeepEveryRule)
{
    // Parameter 0 covers seeds 1 to 50 and parameter 3 covers 151 to 200, with no overlap.
    const unsigned first = GetParam() * 50 + 1;
    for (unsigned seed = first; seed < first + 50; ++seed) {
        const std::string failure = runSeed(seed);
        EXPECT_TRUE(failure.empty()) << "seed " << seed << ": " << failure;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, ExerciseRandomTest, testing::Values(0u, 1u, 2u, 3u));

} // namespace
} // namespace nulva::test
