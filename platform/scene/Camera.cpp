/*
 * Turns the camera's freely settable fields into a perspective matrix, first pulling out-of-range
 * ones to usable values.
 */
#include "platform/scene/Camera.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/trigonometric.hpp>

namespace platform {

glm::mat4 Camera::projection(float aspect) const
{
    const float fov = std::clamp(fieldOfView, 1.0f, 179.0f);
    const float nearPlane = std::max(zNear, 1e-4f);
    // Far must stay beyond near, as equal planes divide by zero.
    const float farPlane = std::max(zFar, nearPlane * 2);
    return glm::perspective(glm::radians(fov), aspect > 0 ? aspect : 1.0f, nearPlane, farPlane);
}

} // namespace platform
