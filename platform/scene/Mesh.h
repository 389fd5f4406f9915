#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

namespace platform {

// Triangle data of one surface: positions, unit normals and counter-clockwise (seen from the
// front) index triples. Immutable once built and shared between the geometries that draw it.
class Mesh {
public:
    Mesh() = default;
    Mesh(std::vector<glm::vec3> positions, std::vector<glm::vec3> normals, std::vector<std::uint32_t> indices);
    // Normals averaged from the faces around each vertex, weighted by area.
    static Mesh withSmoothNormals(std::vector<glm::vec3> positions, std::vector<std::uint32_t> indices);

    const std::vector<glm::vec3>& positions() const { return m_positions; }
    const std::vector<glm::vec3>& normals() const { return m_normals; }
    const std::vector<std::uint32_t>& indices() const { return m_indices; }
    std::size_t triangleCount() const { return m_indices.size() / 3; }

    // Bounding sphere in the mesh's own space.
    const glm::vec3& boundsCenter() const { return m_center; }
    float boundsRadius() const { return m_radius; }
    const glm::vec3& boundsMin() const { return m_min; }
    const glm::vec3& boundsMax() const { return m_max; }

    // Every edge (vertices compared by position) is shared by exactly two triangles that run
    // along it in opposite directions: a closed, consistently wound surface.
    bool isClosed() const;
    // Signed volume; positive when the triangles face outwards.
    double volume() const;

private:
    void computeBounds();

    std::vector<glm::vec3> m_positions;
    std::vector<glm::vec3> m_normals;
    std::vector<std::uint32_t> m_indices;
    glm::vec3 m_center{0};
    float m_radius = 0;
    glm::vec3 m_min{0};
    glm::vec3 m_max{0};
};

} // namespace platform
