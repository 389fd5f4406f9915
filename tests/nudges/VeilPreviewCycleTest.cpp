/*
 * Checks the preview's level as a function of speed and time alone: an eased climb to 0.72, a
 * hold, a fall to zero and a rest, repeated for ever. The first test samples each phase and its
 * edges at every listed speed, the second covers the still picture, the pill and times that fit no
 * cycle.
 */
#include <limits>

#include <gtest/gtest.h>

#include "nudges/VeilPreviewCycle.h"

namespace nulva {
namespace {

TEST(VeilPreviewCycleTest, EachSpeedRisesHoldsFallsAndRests)
{
    // Only the climb depends on the speed: each cycle is its rise plus 2.15 s, as in 2.0 + 2.15 =
    // 4.15.
    const struct {
        VeilSpeed speed;
        double rise;
        double cycle;
    } cases[] = {
        {VeilSpeed::gentle, 3.3, 5.45},
        {VeilSpeed::normal, 2.0, 4.15},
        {VeilSpeed::firm, 1.3, 3.45},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cycle);
        EXPECT_DOUBLE_EQ(VeilPreviewCycle::riseSeconds(c.speed), c.rise);
        EXPECT_NEAR(VeilPreviewCycle::cycleSeconds(c.speed), c.cycle, 1e-12);
        const auto at = [&](double t) { return VeilPreviewCycle::level(c.speed, t); };
        EXPECT_EQ(at(0), 0.0);
        // Eased: three quarters of the way up at half the rise.
        EXPECT_NEAR(at(c.rise / 2), 0.54, 1e-12);
        EXPECT_NEAR(at(c.rise - 1e-9), 0.72, 1e-6);
        EXPECT_EQ(at(c.rise + 0.5), 0.72);
        EXPECT_EQ(at(c.rise + 1.09), 0.72);
        // The hold lasts 1.1 s and the fall 0.35 s, so 0.175 s into the fall half of 0.72 is left.
        EXPECT_NEAR(at(c.rise + 1.1 + 0.175), 0.36, 1e-9);
        EXPECT_EQ(at(c.rise + 1.46), 0.0);
        EXPECT_EQ(at(c.cycle - 0.01), 0.0);
        // And again from the bottom.
        EXPECT_NEAR(at(c.cycle + c.rise / 2), 0.54, 1e-9);
    }
}

TEST(VeilPreviewCycleTest, StillLevelPillAndOddTimes)
{
    EXPECT_DOUBLE_EQ(VeilPreviewCycle::stillLevel, 0.432);
    EXPECT_TRUE(VeilPreviewCycle::showsPill(VeilPreviewCycle::stillLevel));
    // The limit is exclusive: exactly 0.3 shows no pill.
    EXPECT_FALSE(VeilPreviewCycle::showsPill(0.3));
    EXPECT_TRUE(VeilPreviewCycle::showsPill(0.3001));
    // Times with no place in a cycle read as the bottom.
    EXPECT_EQ(VeilPreviewCycle::level(VeilSpeed::normal, std::numeric_limits<double>::quiet_NaN()), 0.0);
    EXPECT_EQ(VeilPreviewCycle::level(VeilSpeed::normal, std::numeric_limits<double>::infinity()), 0.0);
    // A clock that went back shows the cycle where it was.
    EXPECT_NEAR(VeilPreviewCycle::level(VeilSpeed::normal, -4.15 + 1.0), VeilPreviewCycle::level(VeilSpeed::normal, 1.0),
                1e-9);
}

} // namespace
} // namespace nulva
