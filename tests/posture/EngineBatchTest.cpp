#include <cmath>
#include <cstdlib>
#include <fstream>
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
// tremor keeps every sample distinct.
void writeRecording(const std::filesystem::path& file)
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

struct Played {
    std::vector<PostureState> states;
    // Minute key → changes of state in it.
    std::map<std::string, int> changes;
    std::optional<DayLog> day;
};

Played play(const std::filesystem::path& file, double batchInterval)
{
    EngineRig rig(EngineRig::defaultStart, [&] {
        auto manager = std::make_shared<platform::ReplayMotionManager>(file);
        manager->setBatchInterval(batchInterval);
        return manager;
    });
    Played run;
    auto states = rig.engine.state().publisher().removeDuplicates().sink([&](const PostureState& state) {
        run.states.push_back(state);
        run.changes[DayLog::minuteKey(rig.history.calendar(), rig.loop.now())] += 1;
    });
    rig.calibration.save(HeadAttitude{0, 0, 0});
    rig.engine.start();
    // In the steps of a busy main loop, past the end and the disconnect after it.
    const double end = rig.loop.uptime() + 310;
    while (rig.loop.uptime() < end)
        rig.loop.advance(0.013);
    rig.engine.stop();
    run.day = rig.dayFile(rig.todayKey());
    return run;
}

// Batches change when the program wakes for the samples, not what it makes of them: the same
// states in the same order, the same slouch episodes, and minutes that differ by at most one
// second for each change of state in them (a batch may land just after a tick).
TEST(EngineBatchTest, ABatchedStreamIsJudgedLikeOneSampleAtATime)
{
    nulva::test::TempFolder folder;
    const auto file = folder.path() / "tracker.motion";
    writeRecording(file);

    const Played single = play(file, 0);
    const Played batched = play(file, platform::ReplayMotionManager::batchInterval);

    EXPECT_EQ(batched.states, single.states);
    // The script's own course, so that the comparison is not between two empty runs.
    EXPECT_EQ(single.states, (std::vector<PostureState>{PostureState::notConnected, PostureState::upright,
                                                        PostureState::drifting, PostureState::slouching,
                                                        PostureState::notConnected, PostureState::upright,
                                                        PostureState::notConnected, PostureState::drifting,
                                                        PostureState::slouching, PostureState::upright,
                                                        PostureState::notConnected}))
        << testing::PrintToString(single.states);
    ASSERT_TRUE(single.day);
    ASSERT_TRUE(batched.day);
    EXPECT_EQ(single.day->slouchEpisodes, 2);
    EXPECT_EQ(batched.day->slouchEpisodes, single.day->slouchEpisodes);

    ASSERT_EQ(batched.day->minutes.size(), single.day->minutes.size());
    for (const auto& [key, bucket] : single.day->minutes) {
        SCOPED_TRACE("minute " + key);
        const auto found = batched.day->minutes.find(key);
        ASSERT_NE(found, batched.day->minutes.end());
        const auto changes = single.changes.count(key) ? single.changes.at(key) : 0;
        EXPECT_LE(std::abs(found->second.upright - bucket.upright), changes);
        EXPECT_LE(std::abs(found->second.drifting - bucket.drifting), changes);
        EXPECT_LE(std::abs(found->second.slouching - bucket.slouching), changes);
    }
}

} // namespace
} // namespace nulva
