#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngineRig.h"
#include "platform/motion/ReplayMotionManager.h"

namespace nulva {
namespace {

// Five minutes of a 250 Hz tracker: upright, drifting, slouching past the hold, a 4 s dropout
// (silence), upright, an 8 s dropout (a disconnect), slouching again and upright. A little
// tremor keeps every sample distinct; the head turns slowly to and fro.
void writeTremor(const std::filesystem::path& file)
{
    std::ofstream out(file);
    out << "# nulva-motion 1\nt,pitch,roll,yaw\n";
    for (int k = 0; k < 300 * 250; ++k) {
        const double t = k / 250.0;
        if ((t >= 130 && t < 134) || (t >= 180 && t < 188))
            continue;
        double pitch = 0;
        if (t >= 60 && t < 90)
            pitch = -10;
        else if ((t >= 90 && t < 130) || (t >= 188 && t < 240))
            pitch = -25;
        pitch += 0.3 * std::sin(t * 7.0);
        char row[96];
        std::snprintf(row, sizeof row, "%.3f,%.4f,%.4f,%.4f\n", t, pitch, 0.2 * std::sin(t * 3.0), 2 * std::sin(t));
        out << row;
    }
}

// Five minutes of a 60 Hz tracker and a head that mostly holds still: upright, a quick drop
// held still through the hold and the slouch, a quick return, a 4 s dropout, a slow creep
// down past the threshold (a third of a degree a second) held still again, a return, and a
// head resting a fifth of a degree either side of the threshold, crossing it every 7 s: a
// drift that begins while the still head is read least often.
double stillSpellsPitch(double t)
{
    auto towards = [](double t, double from, double length, double a, double b) {
        return a + (b - a) * std::min(1.0, (t - from) / length);
    };
    if (t < 60)
        return 0;
    if (t < 120)
        return towards(t, 60, 2, 0, -25);
    if (t < 150)
        return towards(t, 120, 0.5, -25, 0);
    if (t < 160)
        return 0;
    if (t < 220)
        return towards(t, 160, 60, 0, -20);
    if (t < 250)
        return -20;
    if (t < 270)
        return towards(t, 250, 0.3, -20, 0);
    return -15 + (std::fmod(t - 270, 14) < 7 ? 0.2 : -0.2);
}

void writeStillSpells(const std::filesystem::path& file)
{
    std::ofstream out(file);
    out << "# nulva-motion 1\nt,pitch,roll,yaw\n";
    for (int k = 0; k < 300 * 60; ++k) {
        const double t = k / 60.0;
        if (t >= 150 && t < 154)
            continue;
        char row[96];
        std::snprintf(row, sizeof row, "%.4f,%.4f,0.5,-1\n", t, stillSpellsPitch(t));
        out << row;
    }
}

struct Played {
    std::vector<PostureState> states;
    // Minute key → changes of state in it.
    std::map<std::string, int> changes;
    std::optional<DayLog> day;
    // Every sample the engine took, as it took it.
    std::vector<MotionSample> samples;
    // Wakes of the reader at each whole second of the recording.
    std::vector<std::uint64_t> wakesAt;
};

Played play(const std::filesystem::path& file, double batchInterval)
{
    std::shared_ptr<platform::ReplayMotionManager> manager;
    EngineRig rig(EngineRig::defaultStart, [&] {
        manager = std::make_shared<platform::ReplayMotionManager>(file);
        manager->setBatchInterval(batchInterval);
        return manager;
    });
    Played run;
    auto states = rig.engine.state().publisher().removeDuplicates().sink([&](const PostureState& state) {
        run.states.push_back(state);
        run.changes[DayLog::minuteKey(rig.history.calendar(), rig.loop.now())] += 1;
    });
    auto samples = rig.hub.samples().sink([&](const MotionSample& sample) { run.samples.push_back(sample); });
    rig.calibration.save(HeadAttitude{0, 0, 0});
    rig.engine.start();
    // In the steps of a busy main loop, past the end and the disconnect after it.
    const double start = rig.loop.uptime();
    while (rig.loop.uptime() < start + 310) {
        rig.loop.advance(0.013);
        if (rig.loop.uptime() - start >= double(run.wakesAt.size()))
            run.wakesAt.push_back(manager->wakes());
    }
    rig.engine.stop();
    run.day = rig.dayFile(rig.todayKey());
    return run;
}

double wakesPerSecond(const Played& run, int from, int to)
{
    return double(run.wakesAt.at(std::size_t(to)) - run.wakesAt.at(std::size_t(from))) / (to - from);
}

// Batches change when the program wakes for the samples, not what it makes of them: the same
// samples with the same times, the same states in the same order, the same slouch episodes,
// and minutes that differ by at most one second for each change of state in them (a batch
// may land just after a tick). This holds at the usual pace and when a still head is read
// every quarter second.
TEST(EngineBatchTest, ABatchedStreamIsJudgedLikeOneSampleAtATime)
{
    using PS = PostureState;
    // Seconds of the recording [from, to) and the reads a second in them.
    struct Pace {
        int from;
        int to;
        double perSecond;
    };
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> write;
        std::vector<PostureState> course;
        std::vector<Pace> paces;
    } cases[] = {
        {"tremor", writeTremor,
         {PS::notConnected, PS::upright, PS::drifting, PS::slouching, PS::notConnected, PS::upright,
          PS::notConnected, PS::drifting, PS::slouching, PS::upright, PS::notConnected},
         // The hold running.
         {{91, 104, 25}}},
        {"still spells", writeStillSpells,
         {PS::notConnected, PS::upright, PS::drifting, PS::slouching, PS::upright, PS::notConnected,
          PS::upright, PS::drifting, PS::slouching, PS::upright, PS::drifting, PS::upright,
          PS::drifting, PS::upright, PS::notConnected},
         // Upright; the hold running; slouched; upright again, and near the threshold.
         {{10, 50, 4}, {64, 75, 25}, {80, 118, 4}, {257, 269, 4}, {272, 276, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nulva::test::TempFolder folder;
        const auto file = folder.path() / "tracker.motion";
        c.write(file);

        const Played single = play(file, 0);
        const Played batched = play(file, platform::ReplayMotionManager::batchInterval);

        ASSERT_EQ(batched.samples.size(), single.samples.size());
        for (std::size_t i = 0; i < single.samples.size(); ++i) {
            const MotionSample& a = single.samples[i];
            const MotionSample& b = batched.samples[i];
            ASSERT_TRUE(a.uptime == b.uptime && a.attitude == b.attitude) << "sample " << i;
            // The wall clock of receipt, reckoned back from the wake's reading of both clocks,
            // which the virtual clock moves with its own rounding at each step.
            ASSERT_NEAR(a.date - b.date, 0.0, 0.01) << "sample " << i;
        }
        EXPECT_EQ(batched.states, single.states);
        // The script's own course, so that the comparison is not between two empty runs.
        EXPECT_EQ(single.states, c.course) << testing::PrintToString(single.states);
        ASSERT_TRUE(single.day);
        ASSERT_TRUE(batched.day);
        EXPECT_EQ(single.day->slouchEpisodes, 2);
        EXPECT_EQ(batched.day->slouchEpisodes, single.day->slouchEpisodes);

        ASSERT_EQ(batched.day->minutes.size(), single.day->minutes.size());
        expectSameMinutes(*batched.day, *single.day, single.changes);

        // A moving head is read every batch interval; a still one every quarter second, unless
        // the detector times a hold.
        for (const Pace& pace : c.paces)
            EXPECT_NEAR(wakesPerSecond(batched, pace.from, pace.to), pace.perSecond, 0.2) << pace.from << " s on";
    }
}

} // namespace
} // namespace nulva
