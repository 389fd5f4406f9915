#pragma once

#include <array>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/scene/Color.h"

namespace platform {

// Light from every direction, as an image wrapped round the scene whose colour depends only
// on height: a vertical gradient from straight down (location 0) to straight up (1).
class LightingEnvironment {
public:
    struct Stop {
        float location = 0;
        Color color;
    };

    LightingEnvironment() = default;
    LightingEnvironment(std::vector<Stop> stops, float intensity);

    const std::vector<Stop>& stops() const { return m_stops; }
    float intensity() const { return m_intensity; }
    bool isEmpty() const { return m_stops.empty() || m_intensity <= 0; }

    // The gradient's sRGB colour at a location (stops interpolated on sRGB values).
    Color colorAt(float location) const;
    // Linear light arriving from a direction whose y component (of a unit vector) is given,
    // intensity included.
    glm::vec3 radiance(float directionY) const;

private:
    std::vector<Stop> m_stops;
    float m_intensity = 0;
    std::array<glm::vec3, 257> m_table{};
};

} // namespace platform
