#pragma once

#include "platform/scene/Color.h"

namespace platform {

// A directional light shining along its node's −Z. Intensity 1000 is neutral white light.
struct Light {
    float intensity = 1000;
    Color color = Color::white();

    // Linear radiance the shading uses: colour × intensity / 1000.
    glm::vec3 radiance() const;
};

} // namespace platform
