#pragma once

#include <glm/mat4x4.hpp>

namespace platform {

// A perspective camera looking along its node's −Z.
struct Camera {
    // Vertical field of view, degrees.
    float fieldOfView = 60;
    float zNear = 0.1f;
    float zFar = 100;
    // Kept for the scene's description; ambient occlusion is not drawn here.
    float screenSpaceAmbientOcclusionIntensity = 0;
    float screenSpaceAmbientOcclusionRadius = 0;

    glm::mat4 projection(float aspect) const;
};

} // namespace platform
