#pragma once

#include <optional>
#include <vector>

#include "exercises/CoachMove.h"
#include "exercises/HeadBackdrop.h"
#include "exercises/HeadCamera.h"
#include "exercises/HeadPose.h"
#include "exercises/HeadTint.h"

namespace nulva {

// What a head view shows: a pose (or, when a demonstration is given, the demonstration
// instead), the glow behind it, whether the figure is greyed, the viewpoint, the base colour
// and how many seconds a glide to a new pose takes.
struct HeadStage {
    HeadPose pose;
    HeadTint tint = HeadTint::upright;
    bool isFaded = false;
    std::optional<std::vector<CoachMove>> demo;
    HeadCamera camera = HeadCamera::threeQuarter;
    HeadBackdrop backdrop = HeadBackdrop::background;
    double smoothing = 0;

    bool operator==(const HeadStage&) const = default;
};

} // namespace nulva
