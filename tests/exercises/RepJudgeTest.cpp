/*
 * Checks when `RepJudge` accepts a head position for a step's target and which side it remembers
 * afterwards. Each table row starts a new judge from a given `firstSide`, judges one set of angles
 * and compares both the answer and the side that is left. The side links steps: an either target
 * sets it, and an opposite target reads it to know which way is wanted.
 */
#include <cmath>
#include <limits>
#include <optional>

#include <gtest/gtest.h>

#include "exercises/RepJudge.h"

namespace nulva {
namespace {

using Side = StepTarget::Side;

// Ordered comparisons with it are all false, so a check phrased as "not below the limit" would
// wrongly accept it.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(RepJudgeTest, ThresholdsSidesAndTheReferenceTheyLeave)
{
    // The expected limits are three quarters of these angles: 18.75 for down 25, 11.25 for up 15,
    // 15 for tilt 20 and 30 for turn 40. Reaching the limit exactly is enough.
    const auto down = StepTarget::down(25);
    const auto up = StepTarget::up(15);
    const auto tilt = StepTarget::tilt(20, Side::either);
    const auto tiltBack = StepTarget::tilt(20, Side::opposite);
    const auto turn = StepTarget::turn(40, Side::either);
    const auto turnBack = StepTarget::turn(40, Side::opposite);
    // The turn comes first and the down part second, so the limits are 22.5 of yaw and -15 of
    // pitch, and both must be met.
    const auto diagonal = StepTarget::diagonal(30, 20, Side::either);
    const auto diagonalBack = StepTarget::diagonal(30, 20, Side::opposite);
    const std::optional<double> none;
    const struct {
        StepTarget target;
        // The remembered side as a sign, -1 or 1, or empty when no side has been set yet.
        std::optional<double> before;
        double pitch, roll, yaw;
        bool at;
        // For an opposite target this equals `before` even on success, as the reference is only
        // read.
        std::optional<double> after;
    } cases[] = {
        {down, none, -18.75, 0, 0, true, none},
        {down, none, -18.7, 0, 0, false, none},
        {down, none, 30, 0, 0, false, none},
        {up, none, 11.25, 0, 0, true, none},
        {up, none, 11.2, 0, 0, false, none},
        {up, none, -30, 0, 0, false, none},
        // Either: the side is written on every success, never on a failure.
        {tilt, none, 0, -15, 0, true, -1.0},
        {tilt, -1.0, 0, 15, 0, true, 1.0},
        {tilt, -1.0, 0, 14.9, 0, false, -1.0},
        {tilt, none, 0, 0, 0, false, none},
        // Opposite: against the reference, the negative side without one.
        {tiltBack, -1.0, 0, 15, 0, true, -1.0},
        {tiltBack, -1.0, 0, -15, 0, false, -1.0},
        {tiltBack, 1.0, 0, -15, 0, true, 1.0},
        {tiltBack, 1.0, 0, 15, 0, false, 1.0},
        {tiltBack, none, 0, -15, 0, true, none},
        {tiltBack, none, 0, 15, 0, false, none},
        {turn, none, 0, 0, 30, true, 1.0},
        {turn, 1.0, 0, 0, -30, true, -1.0},
        {turn, none, 0, 0, 29.9, false, none},
        {turnBack, 1.0, 0, 0, -30, true, 1.0},
        {turnBack, -1.0, 0, 0, 30, true, -1.0},
        {turnBack, none, 0, 0, 30, false, none},
        // Diagonal: the down part first; when it fails the side is left alone.
        {diagonal, 1.0, -10, 0, -40, false, 1.0},
        {diagonal, 1.0, -15, 0, -22.5, true, -1.0},
        {diagonal, none, -15, 0, 22.4, false, none},
        {diagonalBack, -1.0, -15, 0, 22.5, true, -1.0},
        {diagonalBack, -1.0, -14.9, 0, 40, false, -1.0},
        {diagonalBack, none, -20, 0, -22.5, true, none},
        // Level: a fixed band, yaw ignored.
        {StepTarget::level(), none, 8.9, -8.9, 90, true, none},
        {StepTarget::level(), none, 9, 0, 0, false, none},
        {StepTarget::level(), none, 0, -9, 0, false, none},
        {StepTarget::timed(), none, 0, 0, 0, false, none},
        // Not a number is never at target and never a side.
        {down, none, nan, 0, 0, false, none},
        {tilt, none, 0, nan, 0, false, none},
        {tiltBack, 1.0, 0, nan, 0, false, 1.0},
        {turn, -1.0, 0, 0, nan, false, -1.0},
        {diagonal, none, nan, 0, 40, false, none},
        {diagonal, none, -20, 0, nan, false, none},
        {StepTarget::level(), none, nan, 0, 0, false, none},
        {StepTarget::level(), none, 0, std::numeric_limits<double>::infinity(), 0, false, none},
    };
    for (const auto& c : cases) {
        RepJudge judge{c.before};
        EXPECT_EQ(judge.judge(c.target, c.pitch, c.roll, c.yaw), c.at)
            << c.target.description() << " at " << c.pitch << "/" << c.roll << "/" << c.yaw;
        // Checked on failing rows too, since a side written by a failed attempt would turn the
        // next opposite step the wrong way.
        EXPECT_EQ(judge.firstSide, c.after) << c.target.description() << " at " << c.pitch << "/" << c.roll << "/"
                                            << c.yaw;
    }
}

} // namespace
} // namespace nulva
