/*
 * Makes a light's colour linear before scaling it, so intensity 500 gives exactly half.
 */
#include "platform/scene/Light.h"

namespace platform {

glm::vec3 Light::radiance() const
{
    return color.linear() * (intensity / 1000.0f);
}

} // namespace platform
