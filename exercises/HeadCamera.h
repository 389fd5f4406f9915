#pragma once

namespace nulva {

// The coach camera's viewpoints.
enum class HeadCamera {
    profile,
    threeQuarter,
    front,
};

// Degrees round the head: profile 58, threeQuarter 30, front 8.
double presetYawDegrees(HeadCamera camera);

} // namespace nulva
