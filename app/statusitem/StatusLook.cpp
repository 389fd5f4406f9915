/*
 * Turns posture readings into what the tray head shows: the ring's look, the nod's scale over
 * time, and whether a head already drawn can be kept. The functions hold no state; the caller
 * passes in the drawn pose and the elapsed time.
 */
#include "app/statusitem/StatusLook.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/statusitem/StatusHeadRenderer.h"

namespace nulva {

StatusHeadLook statusLook(PostureState state, std::optional<double> drop, double threshold)
{
    switch (state) {
    case PostureState::upright:
    case PostureState::drifting:
    case PostureState::slouching: {
        const double degrees = drop && std::isfinite(*drop) ? std::max(*drop, 0.0) : 0.0;
        const double limit = std::isfinite(threshold) ? std::max(threshold, 1.0) : 1.0;
        // With a threshold of 20, a drop of 10 gives 0.25, then 12.5 steps, rounded to 13, so the
        // fill is 0.26.
        const double ratio = degrees / limit * 0.5;
        // std::round takes halves away from zero.
        const double fill = ratio <= 0 ? 0.0 : std::round(std::min(ratio, 1.0) * 50) / 50;
        return {fill, StatusHeadRenderer::tint(fill), false, false};
    }
    case PostureState::learning:
    case PostureState::exercising:
        return {0, StatusHeadRenderer::tint(0), false, false};
    case PostureState::needsPermission:
    case PostureState::notConnected:
    case PostureState::unsupportedHeadphones:
        return {0, StatusHeadRenderer::greyRim(), true, true};
    case PostureState::away:
    case PostureState::paused:
        return {0, StatusHeadRenderer::greyRim(), true, false};
    }
    // Reached when state holds a value outside the enumerators; it then looks paused.
    return {0, StatusHeadRenderer::greyRim(), true, false};
}

double liftFactor(double elapsed)
{
    const double x = elapsed / liftHintDuration;
    // A negative or non-finite time leaves the pose unscaled.
    if (!std::isfinite(x) || x >= 1 || x < 0)
        return 1;
    // At 0.35 s x is 0.25, the cosine 0 and the factor 0.5.
    return std::cos(2 * std::numbers::pi * x) * 0.5 + 0.5;
}

bool headStillFits(const HeadPose& drawnPose, bool drawnFaded, const HeadPose& pose, bool faded)
{
    if (drawnFaded != faded)
        return false;
    // The comparison is strict and false for NaN, so a change of exactly the limit, or a NaN
    // angle, redraws.
    const auto near = [](double a, double b, double limit) { return std::abs(a - b) < limit; };
    return near(drawnPose.pitch, pose.pitch, headRedrawAngle) && near(drawnPose.roll, pose.roll, headRedrawAngle)
        && near(drawnPose.yaw, pose.yaw, headRedrawAngle) && near(drawnPose.tuck, pose.tuck, 0.01)
        && near(drawnPose.shoulderLift, pose.shoulderLift, 0.01);
}

} // namespace nulva
