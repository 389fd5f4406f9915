#pragma once

#include <string>
#include <vector>

#include "platform/scene/Primitives.h"
#include "tools/headgen/GlbWriter.h"
#include "tools/headgen/HeadModel.h"

namespace nulva::test {

// Small hand-made models for the loader and the assembly. Each named joint gets a sphere;
// the neck names are chained (each the parent of the next) from "figure".
inline headgen::HeadModel fixtureModel(const std::vector<std::string>& neck, const std::vector<std::string>& arms = {})
{
    headgen::HeadModel model;
    model.materials = {{"skin", platform::Color::fromSrgb8(238, 192, 163), 0.6f},
                       {"shirt", platform::Color::fromSrgb8(84, 139, 170), 0.7f}};
    model.nodes.push_back({"figure", -1, glm::vec3(0), {}});
    const glm::vec3 pivots[] = {{0, 42, -0.5f}, {0, 45.5f, 0}, {0, 49, 0.5f}};
    int parent = 0;
    glm::vec3 at(0);
    for (std::size_t i = 0; i < neck.size(); ++i) {
        const glm::vec3 pivot = pivots[std::min<std::size_t>(i + 3 - neck.size(), 2)];
        model.nodes.push_back({neck[i], parent, pivot - at, {}});
        model.nodes.back().parts.push_back({neck[i], platform::primitives::sphere(4, 12), 0});
        parent = int(model.nodes.size() - 1);
        at = pivot;
    }
    for (std::size_t i = 0; i < arms.size(); ++i) {
        model.nodes.push_back({arms[i], 0, {i == 0 ? 15.0f : -15.0f, 41, -1}, {}});
        model.nodes.back().parts.push_back({arms[i], platform::primitives::sphere(4, 12), 1});
    }
    return model;
}

inline std::string fixtureGlb(const std::vector<std::string>& neck, const std::vector<std::string>& arms = {})
{
    return headgen::writeGlb(fixtureModel(neck, arms));
}

} // namespace nulva::test
