#pragma once

#include <functional>

#include <glm/vec3.hpp>

#include "platform/scene/Mesh.h"

namespace platform::primitives {

// A closed surface over a latitude-longitude grid: point(ring, angle) for ring 0 (one pole)
// to rings (the other pole) and angle in [0, 2π); the poles are single vertices and the seam
// is shared, so the surface is closed and its normals are smooth everywhere. The winding is
// made outward whatever way the callback turns.
Mesh latLongSurface(int rings, int segments, const std::function<glm::vec3(int ring, float angle)>& point);

// All centred on the origin, axis along Y.
Mesh sphere(float radius, int segments = 32);
// height is the whole length, caps included (at least 2 × capRadius).
Mesh capsule(float capRadius, float height, int radialSegments = 24, int capSegments = 8);
// Flat caps with their own normals; closed.
Mesh cylinder(float radius, float height, int radialSegments = 24);
// |x/a|^(2/e2) + |z/c|^(2/e2) raised to e2/e1, plus |y/b|^(2/e1), equal to 1: e = 1 is an
// ellipsoid, smaller values are boxier, larger ones pinched.
Mesh superellipsoid(glm::vec3 radii, float e1, float e2, int rings = 24, int segments = 48);

// Point of a unit superellipsoid at latitude (−π/2 bottom ... π/2 top) and longitude (0 at
// +Z, π/2 at +X); the head generator builds on it.
glm::vec3 superellipsoidPoint(float latitude, float longitude, float e1, float e2);

} // namespace platform::primitives
