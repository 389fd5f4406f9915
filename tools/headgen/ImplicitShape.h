#pragma once

#include <functional>

#include <glm/vec3.hpp>

#include "platform/scene/Mesh.h"

namespace nulva::headgen {

// Signed distance-like fields (negative inside) for sculpting soft shapes.
using Field = std::function<float(const glm::vec3&)>;

float ellipsoid(const glm::vec3& p, const glm::vec3& center, const glm::vec3& radii);
// |x|^(2/e2) + |z|^(2/e2) raised to e2/e1, plus |y|^(2/e1): rounder for e → 1, boxier below.
float superellipsoid(const glm::vec3& p, const glm::vec3& center, const glm::vec3& radii, float e1, float e2);
float segment(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b, float radius);
// Blends two fields over a band of width k.
float smoothUnion(float a, float b, float k);
float smoothstep(float edge0, float edge1, float x);

// The outer surface of a field seen from center: along every direction of a latitude–longitude
// grid (poles on ±Y), the farthest point within maxRadius where the field is ≤ 0. Closed and
// smooth when the shape is star-shaped from center.
// offset moves the found point along the direction; latitude maps the ring fraction (0 at
// the bottom pole, 1 at the top) to a latitude in radians, evenly spaced when empty.
platform::Mesh radialSurface(const glm::vec3& center, float maxRadius, int rings, int segments, const Field& field,
                             const std::function<float(const glm::vec3& direction, float radius)>& offset = {},
                             const std::function<float(float fraction)>& latitude = {});

// The first point where the field becomes ≤ 0 walking from start along direction; the end
// of the walk when there is none.
glm::vec3 castRay(const Field& field, const glm::vec3& start, const glm::vec3& direction, float maxDistance);

} // namespace nulva::headgen
