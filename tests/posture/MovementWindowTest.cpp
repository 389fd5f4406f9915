/*
 * Checks how a MovementWindow judges movement from its recent pitches and yaws. Most cases feed
 * series through append and ask isMoving; others set the lists directly to test unwrapping or a
 * window without yaws. A window with fewer than twenty entries counts as moving, and after that a
 * range of 6 in either angle does.
 */
#include <vector>

#include <gtest/gtest.h>

#include "posture/MovementWindow.h"

namespace nulva {
namespace {

// The pitches set the length and yaws are indexed unchecked, so yaws must be at least as long.
MovementWindow windowOf(const std::vector<double>& pitches, const std::vector<double>& yaws)
{
    MovementWindow window;
    for (std::size_t i = 0; i < pitches.size(); ++i)
        window.append(pitches[i], yaws[i]);
    return window;
}

std::vector<double> repeated(std::size_t count, double value)
{
    return std::vector<double>(count, value);
}

std::vector<double> alternating(std::size_t count, double a, double b)
{
    std::vector<double> values;
    for (std::size_t i = 0; i < count; ++i)
        values.push_back(i % 2 ? b : a);
    return values;
}

TEST(MovementWindowTest, IsMoving)
{
    struct Case {
        const char* name;
        std::vector<double> pitches;
        std::vector<double> yaws;
        bool moving;
    };
    std::vector<double> pitchesWithSix = repeated(20, 0);
    // One outlier is enough, since the range is maximum minus minimum: 6 - 0.
    pitchesWithSix[7] = 6;
    std::vector<double> pitchesAlmostSix = repeated(20, 0);
    pitchesAlmostSix[7] = 5.999;

    // Across the seam, 179 and -179 unwrap to 179 and 181, a range of 2 rather than 358. Likewise
    // 178 and -176 become 178 and 184, exactly 6.
    const std::vector<Case> cases = {
        {"a filling window counts as moving", repeated(19, 0), repeated(19, 0), true},
        {"twenty still entries do not", repeated(20, 0), repeated(20, 0), false},
        {"a pitch range of 6 is movement", pitchesWithSix, repeated(20, 0), true},
        {"a pitch range under 6 is not", pitchesAlmostSix, repeated(20, 0), false},
        {"yaws crossing the seam are unwrapped", repeated(60, 0), alternating(60, 179, -179), false},
        {"a yaw range of 6 across the seam is movement", repeated(20, 0), alternating(20, 178, -176), true},
        {"a plain yaw range of 6 is movement", repeated(20, 0), alternating(20, -3, 3), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(windowOf(c.pitches, c.yaws).isMoving(), c.moving) << c.name;
}

TEST(MovementWindowTest, WithoutYawsRangeOfPitchesDecides)
{
    MovementWindow window;
    window.pitches = repeated(30, 2);
    EXPECT_FALSE(window.isMoving());
}

TEST(MovementWindowTest, KeepsTheLastMinute)
{
    MovementWindow window;
    // The 61st append pushes out the first pair, 1 and -1, so both lists run from entry 2 to 61.
    for (int i = 1; i <= 61; ++i)
        window.append(i, -i);
    ASSERT_EQ(window.pitches.size(), 60u);
    ASSERT_EQ(window.yaws.size(), 60u);
    EXPECT_EQ(window.pitches.front(), 2);
    EXPECT_EQ(window.pitches.back(), 61);
    EXPECT_EQ(window.yaws.front(), -2);
    EXPECT_EQ(window.yaws.back(), -61);
}

TEST(MovementWindowTest, UnwrappedYaws)
{
    MovementWindow window;
    // Each step takes the shorter way round: 170 to -170 is -340, read as +20, giving 190. The
    // last step, 10 to -179, is -189, read as +171, giving 181.
    window.yaws = {170, -170, -150, 170, 10, -179};
    EXPECT_EQ(window.unwrappedYaws(), (std::vector<double>{170, 190, 210, 170, 10, 181}));

    window.yaws = {-170, 170, 175};
    EXPECT_EQ(window.unwrappedYaws(), (std::vector<double>{-170, -190, -185}));

    window.yaws = {0, 180, 0};
    EXPECT_EQ(window.unwrappedYaws(), (std::vector<double>{0, 180, 0})) << "a step of exactly 180 is kept";

    window.yaws.clear();
    EXPECT_TRUE(window.unwrappedYaws().empty());
}

} // namespace
} // namespace nulva
