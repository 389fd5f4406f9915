#pragma once

#include "exercises/HeadPose.h"

namespace nulva {

// One step of a demonstration: glide into pose over duration seconds, then stay hold seconds.
struct CoachMove {
    HeadPose pose;
    double duration = 0;
    double hold = 0;

    bool operator==(const CoachMove&) const = default;
};

} // namespace nulva
