/*
 * Builds closed triangle meshes for simple solids around the origin. Sphere, capsule and
 * superellipsoid supply just a function from ring and angle to a point; the shared grid builder
 * calls it, joins the points into triangles and turns them outward. The cylinder is put together
 * by hand with its own normals, since shared vertices would smooth away the edge between side and
 * cap. Counts too small to enclose a volume are raised to a minimum.
 */
#include "platform/scene/Primitives.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace platform::primitives {

namespace {

constexpr float pi = std::numbers::pi_v<float>;

// std::pow gives NaN for a negative base with a fractional exponent, so the magnitude is raised
// and the sign put back: −0.25 with exponent 0.5 gives −0.5.
float signedPower(float value, float exponent)
{
    const float magnitude = std::pow(std::fabs(value), exponent);
    return value < 0 ? -magnitude : magnitude;
}

} // namespace

// Vertex 0 is the first pole, then come rings − 1 rows, then the last pole: 4 rings and 8 segments
// make 3·8 + 2 = 26 vertices. The callback sees rings up to the raised count, so a caller dividing
// by its own count must raise it to 2 as well.
Mesh latLongSurface(int rings, int segments, const std::function<glm::vec3(int ring, float angle)>& point)
{
    rings = std::max(rings, 2);
    segments = std::max(segments, 3);
    std::vector<glm::vec3> positions;
    positions.reserve(std::size_t((rings - 1) * segments + 2));
    positions.push_back(point(0, 0));
    for (int j = 1; j < rings; ++j) {
        for (int i = 0; i < segments; ++i)
            positions.push_back(point(j, 2 * pi * float(i) / float(segments)));
    }
    positions.push_back(point(rings, 0));
    const auto top = std::uint32_t(positions.size() - 1);
    // Rows start at 1 because ring 0 is a pole, and the modulo leads the column after the last
    // back to the first. With 8 segments, at(2, 8) is 1 + 8 + 0 = 9.
    const auto at = [segments](int j, int i) { return std::uint32_t(1 + (j - 1) * segments + (i % segments)); };

    std::vector<std::uint32_t> indices;
    indices.reserve(std::size_t(rings * segments * 6));
    for (int i = 0; i < segments; ++i) {
        indices.insert(indices.end(), {0u, at(1, i + 1), at(1, i)});
        indices.insert(indices.end(), {top, at(rings - 1, i), at(rings - 1, i + 1)});
    }
    // Two triangles for each cell between neighbouring rows. With 2 rings there is one row, the
    // loop does not run, and the two fans alone close the surface.
    for (int j = 1; j + 1 < rings; ++j) {
        for (int i = 0; i < segments; ++i) {
            const auto a = at(j, i), b = at(j, i + 1), c = at(j + 1, i + 1), d = at(j + 1, i);
            indices.insert(indices.end(), {a, b, c, a, c, d});
        }
    }
    Mesh mesh = Mesh::withSmoothNormals(positions, indices);
    // A negative signed volume means the triangles face inwards; swapping two corners turns them
    // round. The first build does not take the vectors by move because this branch still needs
    // them.
    if (mesh.volume() < 0) {
        for (std::size_t t = 0; t < indices.size(); t += 3)
            std::swap(indices[t + 1], indices[t + 2]);
        mesh = Mesh::withSmoothNormals(std::move(positions), std::move(indices));
    }
    return mesh;
}

// The sphere formula with sines and cosines raised to powers. With both exponents 1 it is the unit
// sphere: latitude 0 and longitude π/2 give about (1, 0, 0).
glm::vec3 superellipsoidPoint(float latitude, float longitude, float e1, float e2)
{
    const float cl = signedPower(std::cos(latitude), e1);
    return {cl * signedPower(std::sin(longitude), e2), signedPower(std::sin(latitude), e1),
            cl * signedPower(std::cos(longitude), e2)};
}

Mesh sphere(float radius, int segments)
{
    segments = std::max(segments, 3);
    // Half as many rings as segments makes both steps equal: 32 segments go round in steps of
    // 11.25°, and 16 rings climb in the same step.
    const int rings = std::max(segments / 2, 2);
    return latLongSurface(rings, segments, [&](int ring, float angle) {
        const float latitude = pi * float(ring) / float(rings) - pi / 2;
        return radius * glm::vec3(std::cos(latitude) * std::sin(angle), std::sin(latitude),
                                  std::cos(latitude) * std::cos(angle));
    });
}

Mesh capsule(float capRadius, float height, int radialSegments, int capSegments)
{
    capSegments = std::max(capSegments, 2);
    // Half the straight part: height 3 with capRadius 0.5 gives 1. A height too small for both
    // caps gives 0, which leaves a sphere instead of caps that cross.
    const float half = std::max(height / 2 - capRadius, 0.0f);
    // Rings 0...capSegments run over the lower cap, capSegments+1...2·capSegments+1 over the upper.
    const int rings = 2 * capSegments + 1;
    return latLongSurface(rings, radialSegments, [&](int ring, float angle) {
        // The equator is there twice, at −half and at +half, and the cells between those two rings
        // form the straight side. With 8 cap segments, ring 8 ends the lower cap and ring 9 starts
        // the upper one at k = 0, both at latitude 0.
        const bool upper = ring > capSegments;
        const int k = upper ? ring - capSegments - 1 : ring;
        const float latitude = upper ? (pi / 2) * float(k) / float(capSegments)
                                     : (pi / 2) * float(k) / float(capSegments) - pi / 2;
        const float y = (upper ? half : -half) + capRadius * std::sin(latitude);
        const float r = capRadius * std::cos(latitude);
        return glm::vec3(r * std::sin(angle), y, r * std::cos(angle));
    });
}

Mesh cylinder(float radius, float height, int radialSegments)
{
    radialSegments = std::max(radialSegments, 3);
    const float h = height / 2;
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<std::uint32_t> indices;
    std::vector<glm::vec3> rim(static_cast<std::size_t>(radialSegments));
    for (int i = 0; i < radialSegments; ++i) {
        const float angle = 2 * pi * float(i) / float(radialSegments);
        rim[std::size_t(i)] = {radius * std::sin(angle), 0, radius * std::cos(angle)};
    }
    // Side: pairs of (bottom, top) around.
    for (int i = 0; i < radialSegments; ++i) {
        const glm::vec3 p = rim[std::size_t(i)];
        const glm::vec3 n = radius > 0 ? p / radius : glm::vec3(0, 0, 1);
        positions.push_back({p.x, -h, p.z});
        positions.push_back({p.x, h, p.z});
        normals.push_back(n);
        normals.push_back(n);
    }
    for (int i = 0; i < radialSegments; ++i) {
        // Rim point i owns vertices 2i (bottom) and 2i + 1 (top). With 24 segments the last pair,
        // 46 and 47, joins 0 and 1 through the modulo.
        const auto b0 = std::uint32_t(2 * i), t0 = b0 + 1;
        const auto b1 = std::uint32_t(2 * ((i + 1) % radialSegments)), t1 = b1 + 1;
        indices.insert(indices.end(), {b0, b1, t1, b0, t1, t0});
    }
    // Caps: a centre and the rim, normals straight up or down.
    for (const float side : {-1.0f, 1.0f}) {
        // The caps repeat the rim points, because a vertex has one normal and those of the side
        // point outwards.
        const auto centre = std::uint32_t(positions.size());
        positions.push_back({0, side * h, 0});
        normals.push_back({0, side, 0});
        for (int i = 0; i < radialSegments; ++i) {
            positions.push_back({rim[std::size_t(i)].x, side * h, rim[std::size_t(i)].z});
            normals.push_back({0, side, 0});
        }
        for (int i = 0; i < radialSegments; ++i) {
            const auto a = centre + 1 + std::uint32_t(i);
            const auto b = centre + 1 + std::uint32_t((i + 1) % radialSegments);
            // Both fans must run counter-clockwise seen from outside, so the lower one goes round
            // the other way.
            if (side > 0)
                indices.insert(indices.end(), {centre, a, b});
            else
                indices.insert(indices.end(), {centre, b, a});
        }
    }
    return Mesh(std::move(positions), std::move(normals), std::move(indices));
}

Mesh superellipsoid(glm::vec3 radii, float e1, float e2, int rings, int segments)
{
    // Raised here because the lambda divides by rings; segments can be left to latLongSurface,
    // which hands over finished angles.
    rings = std::max(rings, 2);
    return latLongSurface(rings, segments, [&](int ring, float angle) {
        const float latitude = pi * float(ring) / float(rings) - pi / 2;
        return radii * superellipsoidPoint(latitude, angle, e1, e2);
    });
}

} // namespace platform::primitives
