#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/scene/LightingEnvironment.h"
#include "platform/scene/Node.h"
#include "platform/scene/SceneBackground.h"

namespace platform {

// A scene: a tree of nodes under one root, what is behind it and the light around it.
// Time is the scene clock (the main run loop's uptime, see sceneTime()).
class Scene {
public:
    Scene();

    const std::shared_ptr<Node>& rootNode() const { return m_root; }

    const SceneBackground& background() const { return m_background; }
    void setBackground(SceneBackground background);
    // How many times the background was set: what a redraw of it costs is counted here.
    std::uint64_t backgroundRedraws() const { return m_backgroundRedraws; }

    const LightingEnvironment& lightingEnvironment() const { return m_environment; }
    void setLightingEnvironment(LightingEnvironment environment);

    // Runs every node's actions up to now (their changes show at once), then drops finished
    // glides.
    void update(double now);
    void update();
    // Something moves at time now: an action runs or a glide is under way.
    bool isAnimating(double now) const;

    // Nodes depth first, the root first.
    void collectNodes(std::vector<std::shared_ptr<Node>>& out) const;

private:
    std::shared_ptr<Node> m_root;
    SceneBackground m_background;
    std::uint64_t m_backgroundRedraws = 0;
    LightingEnvironment m_environment;
    std::vector<std::shared_ptr<Node>> m_scratch;
};

} // namespace platform
