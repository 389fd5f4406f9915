#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "exercises/HeadPose.h"
#include "platform/scene/Color.h"

namespace platform {
class Material;
class Node;
} // namespace platform

namespace nulva {

// The posable coach figure: the bundle's head-and-shoulders model, two headphone pods at its
// ears, and the joints through which a HeadPose bends the neck, turns the head, tucks the
// chin and moves the shoulders. One per rig, never shared; it knows nothing of cameras,
// lights, backgrounds or time.
class HeadAssembly {
public:
    struct Share {
        float pitch = 0;
        float roll = 0;
        float yaw = 0;
    };

    struct Joint {
        std::shared_ptr<platform::Node> node;
        // Local position and assembly-space orientation at build time.
        glm::vec3 position{0};
        glm::quat worldOrientation{1, 0, 0, 0};
        Share share;
    };

    struct Paint {
        std::shared_ptr<platform::Material> material;
        platform::Color color; // as loaded
    };

    static constexpr const char* modelResource = "Rarur";
    static constexpr const char* modelExtension = "glb";
    static constexpr float modelScale = 0.075f;

    static glm::vec3 headAnchor();
    static glm::vec3 podAnchor();
    // Where a model point lands in assembly space.
    static glm::vec3 assemblyPoint(glm::vec3 modelPoint);

    // Loads the model from the main bundle; a missing or unreadable one is logged and leaves
    // an empty assembly.
    explicit HeadAssembly(std::shared_ptr<platform::Material> podsMaterial);
    HeadAssembly(const HeadAssembly&) = delete;
    HeadAssembly& operator=(const HeadAssembly&) = delete;

    // Records the pose and sets every neck joint's orientation from its rest one, then the tuck.
    void apply(const HeadPose& pose);
    // Moves the shoulders by the pose's lift or shoulder circle; lastPose stays.
    void applyShoulders(const HeadPose& pose);
    // Greys every material of the model (72 % towards the grey of the appearance), or gives
    // back the loaded colours.
    void setFaded(bool faded, bool isDark);

    const std::shared_ptr<platform::Node>& root() const { return m_root; }
    const std::vector<Joint>& neck() const { return m_neck; }
    const std::vector<Joint>& arms() const { return m_arms; }
    const std::vector<std::shared_ptr<platform::Node>>& podNodes() const { return m_podNodes; }
    const std::vector<Paint>& paint() const { return m_paint; }
    HeadPose lastPose() const;

private:
    void collectPaint(platform::Node& node);
    void buildPods(const std::shared_ptr<platform::Material>& podsMaterial);

    std::shared_ptr<platform::Node> m_root;
    std::vector<Joint> m_neck;
    std::vector<Joint> m_arms;
    std::vector<std::shared_ptr<platform::Node>> m_podNodes;
    std::vector<Paint> m_paint;
    mutable std::mutex m_lock;
    HeadPose m_lastPose;
};

} // namespace nulva
