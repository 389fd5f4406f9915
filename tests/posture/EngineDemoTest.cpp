#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngineRig.h"
#include "platform/motion/DemoMotionManager.h"

namespace nulva {
namespace {

struct DemoRun {
    std::vector<PostureState> states; // each change, in order
    std::vector<bool> connections;    // each change, in order
    std::string dayFileBytes;
    std::optional<DayLog> day;
};

// Twelve minutes of the built-in wearer through the whole engine, in steps of the given size.
DemoRun runDemo(double step)
{
    EngineRig rig(EngineRig::defaultStart, [] { return std::make_shared<platform::DemoMotionManager>(); });
    DemoRun run;
    auto states = rig.engine.state().publisher().removeDuplicates().sink(
        [&run](const PostureState& state) { run.states.push_back(state); });
    auto connections = rig.hub.isConnected().publisher().removeDuplicates().dropFirst().sink(
        [&run](const bool& connected) { run.connections.push_back(connected); });

    rig.engine.start();
    // Half a second past the last tick, so that rounding of the steps cannot lose it.
    const double end = rig.loop.uptime() + 12 * 60 + 0.5;
    while (rig.loop.uptime() < end)
        rig.loop.advance(std::min(step, end - rig.loop.uptime()));
    rig.engine.stop();

    const std::string key = rig.todayKey();
    std::ifstream in(rig.dir.path() / "History" / (key + ".json"), std::ios::binary);
    run.dayFileBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    run.day = rig.dayFile(key);
    return run;
}

bool containsInOrder(const std::vector<PostureState>& states, const std::vector<PostureState>& expected)
{
    std::size_t next = 0;
    for (PostureState state : states) {
        if (next < expected.size() && state == expected[next])
            ++next;
    }
    return next == expected.size();
}

TEST(EngineDemoTest, DemoWearerGoesThroughEveryTrackedStateAndTheDayIsRecorded)
{
    const DemoRun fine = runDemo(0.04);

    EXPECT_TRUE(containsInOrder(fine.states,
                                {PostureState::notConnected, PostureState::learning, PostureState::upright,
                                 PostureState::drifting, PostureState::slouching, PostureState::upright,
                                 PostureState::notConnected, PostureState::upright}))
        << testing::PrintToString(fine.states);
    EXPECT_TRUE(fine.connections.size() >= 3 && fine.connections[0] && !fine.connections[1] && fine.connections[2])
        << testing::PrintToString(fine.connections);

    ASSERT_TRUE(fine.day);
    const MinuteBucket totals = fine.day->totals();
    EXPECT_GT(totals.upright, 0);
    EXPECT_GT(totals.drifting, 0);
    EXPECT_GT(totals.slouching, 0);
    EXPECT_GE(fine.day->slouchEpisodes, 1);

    // The wearer is a function of time, not of the loop's pace.
    const DemoRun coarse = runDemo(2.5);
    EXPECT_EQ(coarse.dayFileBytes, fine.dayFileBytes);
    EXPECT_EQ(coarse.states, fine.states);
}

} // namespace
} // namespace nulva
