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

// The viewpoint's name as written here ("threeQuarter"), for file names and messages.
const char* cameraName(HeadCamera camera);

} // namespace nulva
