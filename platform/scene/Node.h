#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/scene/AnimatedProperty.h"
#include "platform/scene/Camera.h"
#include "platform/scene/Light.h"

namespace platform {

class Action;
class Geometry;
class Scene;
namespace detail {
class ActionRun;
}

// One node of the scene graph: a name, ordered children, a local transform (translation,
// rotation, scale, applied scale first), a hidden flag and optionally a geometry, a light or a
// camera. Setters change the model value; inside a Transaction the shown (presentation)
// value glides to it. Main thread only.
class Node : public std::enable_shared_from_this<Node> {
public:
    static std::shared_ptr<Node> make(std::string name = {});
    Node();
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }

    // Hierarchy. Adding a child takes it from its old parent; its local transform is kept.
    Node* parent() const { return m_parent; }
    const std::vector<std::shared_ptr<Node>>& children() const { return m_children; }
    void addChild(std::shared_ptr<Node> child);
    void removeFromParent();
    // The first node of that name below this one, depth first in child order.
    std::shared_ptr<Node> childNode(std::string_view name, bool recursively = true) const;
    bool isAncestorOf(const Node& other) const;

    // Local transform (model values).
    glm::vec3 position() const { return m_position.value(); }
    void setPosition(glm::vec3 position);
    glm::quat orientation() const { return m_orientation.value(); }
    void setOrientation(glm::quat orientation);
    glm::vec3 scale() const { return m_scale.value(); }
    void setScale(glm::vec3 scale);
    // Radians; the rotation Rx · Ry · Rz.
    void setEulerAngles(glm::vec3 angles);
    static glm::quat eulerRotation(glm::vec3 angles);
    glm::mat4 transform() const;

    // World transform (model values). Setting one changes the local value to
    // inverse(parent world) × wanted.
    glm::mat4 worldTransform() const;
    void setWorldTransform(const glm::mat4& transform);
    glm::vec3 worldPosition() const;
    void setWorldPosition(glm::vec3 position);
    // The product of the orientations from the root down (scales left out).
    glm::quat worldOrientation() const;
    void setWorldOrientation(glm::quat orientation);
    // Lengths of the world transform's axes.
    glm::vec3 worldScale() const;
    // Turns the node so that its −Z points at target (world space), +Y as near to up as it can.
    void lookAt(glm::vec3 target, glm::vec3 up = glm::vec3(0, 1, 0));

    // What is drawn at scene time t.
    glm::mat4 presentationTransform(double time) const;
    glm::mat4 presentationWorldTransform(double time) const;
    glm::quat presentationWorldOrientation(double time) const;
    glm::vec3 presentationPosition(double time) const { return m_position.presentation(time); }
    glm::quat presentationOrientation(double time) const { return m_orientation.presentation(time); }

    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);

    const std::shared_ptr<Geometry>& geometry() const { return m_geometry; }
    void setGeometry(std::shared_ptr<Geometry> geometry);
    const std::optional<Light>& light() const { return m_light; }
    void setLight(std::optional<Light> light);
    const std::optional<Camera>& camera() const { return m_camera; }
    void setCamera(std::optional<Camera> camera);

    // Actions run by Scene::update, from the scene time at which they were added. A key
    // replaces the running action of that key; an empty key never replaces anything.
    void runAction(std::shared_ptr<const Action> action, std::string key = {});
    void removeAction(const std::string& key);
    void removeAllActions();
    bool hasAction(const std::string& key) const;
    bool hasActions() const { return !m_actions.empty(); }
    // Advances this node's actions to time; used by Scene::update.
    void runActions(double time);

    // Stops actions and glides of this node and of the materials it draws.
    void removeAllAnimations();
    bool isAnimating(double time) const;
    // Drops finished glides.
    void settle(double time);

    // A copy of this node and everything below it; meshes are shared, materials copied
    // (each copy can be recoloured alone), actions and glides left behind.
    std::shared_ptr<Node> clone() const;

private:
    friend class Scene;

    struct RunningAction {
        std::string key;
        std::shared_ptr<detail::ActionRun> run;
        double lastTime = 0;
    };

    void noteChange() const;
    glm::mat4 parentWorldTransform() const;
    glm::quat parentWorldOrientation() const;

    std::string m_name;
    Node* m_parent = nullptr;
    std::vector<std::shared_ptr<Node>> m_children;
    AnimatedProperty<glm::vec3> m_position{glm::vec3(0)};
    AnimatedProperty<glm::quat> m_orientation{glm::quat(1, 0, 0, 0)};
    AnimatedProperty<glm::vec3> m_scale{glm::vec3(1)};
    bool m_hidden = false;
    std::shared_ptr<Geometry> m_geometry;
    std::optional<Light> m_light;
    std::optional<Camera> m_camera;
    std::vector<RunningAction> m_actions;
};

} // namespace platform
