#pragma once

#include "posture/PostureState.h"
#include "ui/style/ThemeColor.h"

namespace nulva {

// The colour of a figure that follows the posture state: upright the given role, drifting
// and slouching their own, learning and exercising upright's, every other state untracked.
ThemeColor stateColor(PostureState state, ThemeColor uprightRole);

} // namespace nulva
