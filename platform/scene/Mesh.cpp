/*
 * Builds indexed triangle meshes and answers geometric questions about them. Construction first
 * makes the arrays consistent, then measures the bounds; isClosed and volume rely on that and use
 * the indices without checking them again. Smooth normals are computed beforehand and passed
 * through the same constructor.
 */
#include "platform/scene/Mesh.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include <glm/geometric.hpp>

namespace platform {

Mesh::Mesh(std::vector<glm::vec3> positions, std::vector<glm::vec3> normals, std::vector<std::uint32_t> indices)
    : m_positions(std::move(positions))
    , m_normals(std::move(normals))
    , m_indices(std::move(indices))
{
    // Normals must match positions one to one: missing ones point up, surplus ones are cut.
    m_normals.resize(m_positions.size(), glm::vec3(0, 1, 0));
    // Drops an incomplete last triangle: 8 indices become 6. The loop below reads whole triples.
    m_indices.resize(m_indices.size() / 3 * 3);
    // A triangle naming a vertex that does not exist is dropped, so drawing never reads outside.
    const auto count = m_positions.size();
    // Compacts in place. The write position kept never passes the read position t, so no unread
    // index is overwritten.
    std::size_t kept = 0;
    for (std::size_t t = 0; t < m_indices.size(); t += 3) {
        if (m_indices[t] < count && m_indices[t + 1] < count && m_indices[t + 2] < count) {
            for (int k = 0; k < 3; ++k)
                m_indices[kept + std::size_t(k)] = m_indices[t + std::size_t(k)];
            kept += 3;
        }
    }
    m_indices.resize(kept);
    computeBounds();
}

// Only triangles naming the same vertex index are averaged; vertices that merely share a position
// keep separate normals, which leaves a crease there.
Mesh Mesh::withSmoothNormals(std::vector<glm::vec3> positions, std::vector<std::uint32_t> indices)
{
    std::vector<glm::vec3> normals(positions.size(), glm::vec3(0));
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const auto a = indices[t], b = indices[t + 1], c = indices[t + 2];
        // The constructor filters indices only later, so they have to be checked here before use.
        if (a >= positions.size() || b >= positions.size() || c >= positions.size())
            continue;
        // The cross product's length is twice the area: area weighting for free.
        const glm::vec3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (auto& n : normals) {
        const float length = glm::length(n);
        // A vertex with no faces, or whose faces cancel out, has no direction to normalize and
        // gets up instead.
        n = length > 0 ? n / length : glm::vec3(0, 1, 0);
    }
    return Mesh(std::move(positions), std::move(normals), std::move(indices));
}

void Mesh::computeBounds()
{
    if (m_positions.empty())
        return;
    m_min = m_max = m_positions.front();
    for (const auto& p : m_positions) {
        m_min = glm::min(m_min, p);
        m_max = glm::max(m_max, p);
    }
    // Added in double because the sum of two large floats could overflow.
    m_center = glm::vec3(0.5 * (glm::dvec3(m_min) + glm::dvec3(m_max)));
    // In double: the square of a far-off coordinate overflows a float.
    double r2 = 0;
    for (const auto& p : m_positions) {
        const glm::dvec3 d = glm::dvec3(p) - glm::dvec3(m_center);
        r2 = std::max(r2, glm::dot(d, d));
    }
    // The sphere is centred on the bounding box and reaches the farthest vertex, so it encloses
    // the mesh but need not be the smallest such sphere.
    m_radius = float(std::sqrt(r2));
}

bool Mesh::isClosed() const
{
    using Key = std::tuple<float, float, float>;
    // Vertices split for different normals share a position, so they are given one id here;
    // otherwise each seam would look like an open edge.
    std::map<Key, std::uint32_t> welded;
    std::vector<std::uint32_t> id(m_positions.size());
    for (std::size_t i = 0; i < m_positions.size(); ++i) {
        const auto& p = m_positions[i];
        // For a known position emplace inserts nothing and returns the existing entry with its
        // earlier id.
        id[i] = welded.emplace(Key{p.x, p.y, p.z}, std::uint32_t(welded.size())).first->second;
    }
    // Directed edge → count; a closed, consistent surface has each once, and its reverse once.
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> edges;
    for (std::size_t t = 0; t + 2 < m_indices.size(); t += 3) {
        const std::uint32_t v[3] = {id[m_indices[t]], id[m_indices[t + 1]], id[m_indices[t + 2]]};
        if (v[0] == v[1] || v[1] == v[2] || v[2] == v[0])
            continue; // a collapsed triangle (at a pole) adds no edge
        for (int e = 0; e < 3; ++e)
            ++edges[{v[e], v[(e + 1) % 3]}];
    }
    if (edges.empty())
        return false;
    for (const auto& [edge, count] : edges) {
        // A count of 2 means two triangles run along the edge the same way: the winding disagrees
        // or too many faces meet.
        if (count != 1)
            return false;
        const auto reverse = edges.find({edge.second, edge.first});
        if (reverse == edges.end() || reverse->second != 1)
            return false;
    }
    return true;
}

double Mesh::volume() const
{
    double sum = 0;
    for (std::size_t t = 0; t + 2 < m_indices.size(); t += 3) {
        const glm::dvec3 a = m_positions[m_indices[t]];
        const glm::dvec3 b = m_positions[m_indices[t + 1]];
        const glm::dvec3 c = m_positions[m_indices[t + 2]];
        // Six times the signed volume of the tetrahedron from the origin to this triangle. Over a
        // closed surface the parts outside cancel. For the corner tetrahedron with unit legs only
        // the slanted face counts, giving 1 / 6.
        sum += glm::dot(a, glm::cross(b, c));
    }
    return sum / 6.0;
}

} // namespace platform
