#pragma once

#include <memory>
#include <vector>

#include "platform/scene/Material.h"
#include "platform/scene/Mesh.h"

namespace platform {

// What a node draws: one or more meshes, each with its material.
class Geometry {
public:
    struct Element {
        std::shared_ptr<const Mesh> mesh;
        std::shared_ptr<Material> material;
    };

    Geometry() = default;
    Geometry(std::shared_ptr<const Mesh> mesh, std::shared_ptr<Material> material);

    const std::vector<Element>& elements() const { return m_elements; }
    void addElement(std::shared_ptr<const Mesh> mesh, std::shared_ptr<Material> material);
    // Materials in element order (a material used twice appears twice).
    std::vector<std::shared_ptr<Material>> materials() const;
    std::size_t triangleCount() const;

private:
    std::vector<Element> m_elements;
};

} // namespace platform
