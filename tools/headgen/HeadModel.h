#pragma once

#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/scene/Color.h"
#include "platform/scene/Mesh.h"

namespace nulva::headgen {

// The coach figure: a friendly, calm head and shoulders in centimetres, +Y up, facing +Z,
// round the head anchor (0, 52.5, 1.5). Neck joints "n9" → "n10" → "n11" (the head),
// shoulder joints "n13" (+X) and "n16" (−X) beside the chain; plain colours, no textures.
struct HeadModel {
    struct Material {
        std::string name;
        platform::Color color; // sRGB
        float roughness = 0.6f;
    };
    struct Part {
        std::string name;
        platform::Mesh mesh; // in its node's space
        int material = 0;
    };
    struct Node {
        std::string name;
        int parent = -1; // nodes come after their parents
        glm::vec3 translation{0};
        std::vector<Part> parts;
    };

    std::vector<Material> materials;
    std::vector<Node> nodes;

    static HeadModel build();

    std::size_t triangleCount() const;
    glm::vec3 worldPosition(int node) const;
};

} // namespace nulva::headgen
