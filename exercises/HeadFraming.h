#pragma once

#include <glm/vec3.hpp>

namespace nulva {

// How much of the figure the camera takes in: the whole figure or the head alone.
enum class HeadFraming {
    figure,
    head,
};

// The camera orbit of a framing.
struct HeadOrbit {
    glm::vec3 lookAt;
    float radius;
    // Camera height above the look-at point.
    float lift;
};

HeadOrbit orbit(HeadFraming framing);

} // namespace nulva
