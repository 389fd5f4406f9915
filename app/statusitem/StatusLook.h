#pragma once

#include <optional>

#include "app/statusitem/StatusHeadRendering.h"
#include "posture/PostureState.h"

namespace nulva {

// The ring for a posture state. Tracking: half full when the drop equals the threshold, full
// at twice it, in steps of 1/50; a threshold under one degree counts as one. An absent or
// non-finite drop counts as none.
StatusHeadLook statusLook(PostureState state, std::optional<double> drop, double threshold);

// The lift hint's seconds, and the hint's scale of the pose elapsed seconds into it: 1 at the
// start, 0 half way, 1 again at the end and after.
inline constexpr double liftHintDuration = 1.4;
double liftFactor(double elapsed);

// Degrees: the smallest change of an angle that redraws the tray's head. The motion input
// takes a head that holds within half of it as still (MotionHub's still tolerance).
inline constexpr double headRedrawAngle = 1.0;

// Whether a head drawn in drawnPose, faded or not, still stands for pose with that fading:
// the same fading, every angle within headRedrawAngle, tuck and shoulder lift within 0.01.
// The ring is not the head's: a new fill or rim keeps the head.
bool headStillFits(const HeadPose& drawnPose, bool drawnFaded, const HeadPose& pose, bool faded);

} // namespace nulva
