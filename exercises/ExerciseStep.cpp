/*
 * Turns a step into the coach head's demonstration: one move to the target and one back to zero,
 * or a lone shoulder circle; a target without a pose gives no moves.
 */
#include "exercises/ExerciseStep.h"

#include <algorithm>

namespace nulva {

namespace {

constexpr double toTargetDuration = 1.1;
constexpr double holdShare = 0.6;
constexpr double shortestHold = 1.0;
constexpr double longestHold = 2.2;
constexpr double backDuration = 0.9;
constexpr double restHold = 0.6;
constexpr double shoulderCircle = 2.4;

} // namespace

std::vector<CoachMove> ExerciseStep::demoMoves(ExerciseDemo demo, double sideSign) const
{
    if (demo == ExerciseDemo::shoulders) {
        HeadPose rolling;
        rolling.shoulderRoll = 0.0;
        return {CoachMove{rolling, shoulderCircle, 0}};
    }
    const std::optional<HeadPose> pose = target.pose(sideSign);
    if (!pose)
        return {};
    // Six tenths of the hold, kept within 1.0 to 2.2: a hold of 3 gives 1.8, while 5 would give
    // 3.0 and is cut to 2.2.
    const double held = std::clamp(holdShare * hold, shortestHold, longestHold);
    return {CoachMove{*pose, toTargetDuration, held}, CoachMove{HeadPose::zero(), backDuration, restHold}};
}

} // namespace nulva
