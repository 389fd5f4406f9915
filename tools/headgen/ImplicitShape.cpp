/*
 * Describes shapes as fields, blends them and turns them into meshes. castRay finds where a ray
 * enters a shape, and radialSurface casts one such ray inwards for each grid vertex. The field
 * values are only roughly distances, so castRay relies on their sign and walks in fixed steps.
 */
#include "tools/headgen/ImplicitShape.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>

#include "platform/scene/Primitives.h"

namespace nulva::headgen {

float ellipsoid(const glm::vec3& p, const glm::vec3& center, const glm::vec3& radii)
{
    // Scaling by the smallest radius understates the distance outside: with radii (2, 1, 1), a
    // point 4 along x gives 1, though the surface is 2 away.
    const glm::vec3 q = (p - center) / radii;
    return (glm::length(q) - 1) * std::min({radii.x, radii.y, radii.z});
}

float superellipsoid(const glm::vec3& p, const glm::vec3& center, const glm::vec3& radii, float e1, float e2)
{
    // The absolute value is needed because pow with a negative base and a fractional exponent
    // gives NaN.
    const glm::vec3 q = glm::abs((p - center) / radii);
    const float horizontal = std::pow(std::pow(q.x, 2 / e2) + std::pow(q.z, 2 / e2), e2 / e1);
    const float value = std::pow(horizontal + std::pow(q.y, 2 / e1), e1 / 2);
    return (value - 1) * std::min({radii.x, radii.y, radii.z});
}

float segment(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b, float radius)
{
    const glm::vec3 ab = b - a;
    // The clamp rounds off both ends. a and b must differ, or this divides zero by zero.
    const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    return glm::length(p - (a + ab * t)) - radius;
}

float smoothUnion(float a, float b, float k)
{
    // Fields k or more apart give the plain minimum. Where they are equal the result drops by k /
    // 4: two zeros with k = 2 give -0.5, so the joint swells. k must be above zero.
    const float h = std::max(k - std::fabs(a - b), 0.0f) / k;
    return std::min(a, b) - h * h * k * 0.25f;
}

float smoothstep(float edge0, float edge1, float x)
{
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

glm::vec3 castRay(const Field& field, const glm::vec3& start, const glm::vec3& direction, float maxDistance)
{
    constexpr float step = 0.1f;
    float previous = 0;
    for (float t = 0; t <= maxDistance; t += step) {
        if (field(start + direction * t) <= 0) {
            float low = previous;
            float high = t;
            // Halves the last step down to float precision. high stays on the inside, so the
            // returned point has a field value of at most zero.
            for (int i = 0; i < 30; ++i) {
                const float mid = 0.5f * (low + high);
                if (field(start + direction * mid) <= 0)
                    high = mid;
                else
                    low = mid;
            }
            return start + direction * high;
        }
        previous = t;
    }
    return start + direction * maxDistance;
}

platform::Mesh radialSurface(const glm::vec3& center, float maxRadius, int rings, int segments, const Field& field,
                             const std::function<float(const glm::vec3& direction, float radius)>& offset,
                             const std::function<float(float fraction)>& latitudeOf)
{
    constexpr float pi = std::numbers::pi_v<float>;
    return platform::primitives::latLongSurface(rings, segments, [&](int ring, float angle) {
        const float fraction = float(ring) / float(rings);
        // The poles are fixed whatever latitudeOf returns, so the surface closes there.
        const float latitude = ring == 0 ? -pi / 2
            : ring == rings              ? pi / 2
            : latitudeOf                 ? latitudeOf(fraction)
                                         : pi * fraction - pi / 2;
        const glm::vec3 direction(std::cos(latitude) * std::sin(angle), std::sin(latitude),
                                  std::cos(latitude) * std::cos(angle));
        // From outside inwards: the outermost crossing.
        const glm::vec3 hit = castRay(field, center + direction * maxRadius, -direction, maxRadius);
        float radius = glm::length(hit - center);
        // The lower limit keeps an inward offset from pushing a vertex through the centre.
        if (offset)
            radius = std::max(radius + offset(direction, radius), 0.01f);
        return center + direction * radius;
    });
}

} // namespace nulva::headgen
