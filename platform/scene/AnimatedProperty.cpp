/*
 * Supplies the blends AnimatedProperty::presentation draws while a tween runs: t = 0 gives from, t
 * = 1 gives to, and rotations come out normalized.
 */
#include "platform/scene/AnimatedProperty.h"

#include <glm/common.hpp>

namespace platform {

glm::vec3 interpolate(const glm::vec3& from, const glm::vec3& to, float t)
{
    return glm::mix(from, to, t);
}

glm::quat interpolate(const glm::quat& from, const glm::quat& to, float t)
{
    // Along the shorter arc.
    return glm::normalize(glm::slerp(from, to, t));
}

Color interpolate(const Color& from, const Color& to, float t)
{
    return from.blended(to, t);
}

} // namespace platform
