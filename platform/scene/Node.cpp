/*
 * Implements the scene graph: ownership runs down through shared child pointers, while a raw
 * parent pointer leads back up. World values are not cached; they are computed on request by
 * walking the parents, and world setters convert to local values and go through the local setters.
 * Presentation methods repeat the same walk with the values shown at a given time. Actions are
 * stepped by runActions, which has to tolerate its own list changing underneath it.
 */
#include "platform/scene/Node.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include "platform/scene/Action.h"
#include "platform/scene/Geometry.h"
#include "platform/scene/SceneChanges.h"
#include "platform/scene/Transaction.h"

namespace platform {

namespace {

// Scaling the rotation's columns equals rotation × scale, so scale acts first. With no rotation,
// scale (2, 1, 1) and position (5, 0, 0), the point (1, 0, 0) lands at (7, 0, 0).
glm::mat4 composeTransform(const glm::vec3& position, const glm::quat& orientation, const glm::vec3& scale)
{
    glm::mat4 m = glm::mat4_cast(orientation);
    m[0] *= scale.x;
    m[1] *= scale.y;
    m[2] *= scale.z;
    m[3] = glm::vec4(position, 1);
    return m;
}

using MaterialMap = std::map<const Material*, std::shared_ptr<Material>>;

std::shared_ptr<Node> cloneTree(const Node& source, MaterialMap& materials)
{
    auto copy = Node::make(source.name());
    copy->setPosition(source.position());
    copy->setOrientation(source.orientation());
    copy->setScale(source.scale());
    copy->setHidden(source.isHidden());
    copy->setLight(source.light());
    copy->setCamera(source.camera());
    if (const auto& geometry = source.geometry()) {
        auto geometryCopy = std::make_shared<Geometry>();
        for (const auto& element : geometry->elements()) {
            // Keyed by the source material, so elements that shared one material share one copy in
            // the clone, even across nodes.
            auto& material = materials[element.material.get()];
            if (!material)
                material = element.material->copy();
            geometryCopy->addElement(element.mesh, material);
        }
        copy->setGeometry(std::move(geometryCopy));
    }
    for (const auto& child : source.children())
        copy->addChild(cloneTree(*child, materials));
    return copy;
}

} // namespace

std::shared_ptr<Node> Node::make(std::string name)
{
    auto node = std::make_shared<Node>();
    node->m_name = std::move(name);
    return node;
}

Node::Node() = default;

Node::~Node()
{
    // A child held elsewhere outlives this node, and its raw parent pointer would dangle.
    for (auto& child : m_children)
        child->m_parent = nullptr;
}

void Node::noteChange() const
{
    SceneChanges::note();
}

void Node::addChild(std::shared_ptr<Node> child)
{
    // A node cannot hold itself or one of its ancestors: that would make a cycle.
    if (!child || child.get() == this || child->isAncestorOf(*this))
        return;
    // Must come before m_parent changes, since it finds the old sibling list through that pointer.
    // Adding a child again to the same parent moves it to the end.
    child->removeFromParent();
    child->m_parent = this;
    m_children.push_back(std::move(child));
    noteChange();
}

void Node::removeFromParent()
{
    if (!m_parent)
        return;
    // The parent's list may hold the last reference; without this one, erase would destroy the
    // node while its method is still running.
    auto keep = weak_from_this().lock();
    auto& siblings = m_parent->m_children;
    siblings.erase(std::remove_if(siblings.begin(), siblings.end(),
                                  [this](const std::shared_ptr<Node>& node) { return node.get() == this; }),
                   siblings.end());
    m_parent = nullptr;
    noteChange();
}

std::shared_ptr<Node> Node::childNode(std::string_view name, bool recursively) const
{
    for (const auto& child : m_children) {
        if (child->m_name == name)
            return child;
        // A child's whole subtree is searched before its next sibling, so a deep match can win
        // over a later direct child.
        if (recursively) {
            if (auto found = child->childNode(name, true))
                return found;
        }
    }
    return nullptr;
}

// Walks up from other, so the cost is its depth. A node is not its own ancestor, which is why
// addChild tests for itself separately.
bool Node::isAncestorOf(const Node& other) const
{
    for (const Node* node = other.m_parent; node; node = node->m_parent) {
        if (node == this)
            return true;
    }
    return false;
}

void Node::setPosition(glm::vec3 position)
{
    m_position.set(position);
    noteChange();
}

void Node::setOrientation(glm::quat orientation)
{
    const float length = glm::length(orientation);
    // Stored orientations are kept at unit length; a zero or non-finite one becomes the identity.
    m_orientation.set(length > 0 && std::isfinite(length) ? orientation / length : glm::quat(1, 0, 0, 0));
    noteChange();
}

void Node::setScale(glm::vec3 scale)
{
    m_scale.set(scale);
    noteChange();
}

glm::quat Node::eulerRotation(glm::vec3 angles)
{
    // The rightmost factor acts first: a vector is turned about Z, then Y, then X.
    return glm::angleAxis(angles.x, glm::vec3(1, 0, 0)) * glm::angleAxis(angles.y, glm::vec3(0, 1, 0))
        * glm::angleAxis(angles.z, glm::vec3(0, 0, 1));
}

void Node::setEulerAngles(glm::vec3 angles)
{
    setOrientation(eulerRotation(angles));
}

glm::mat4 Node::transform() const
{
    return composeTransform(m_position.value(), m_orientation.value(), m_scale.value());
}

glm::mat4 Node::parentWorldTransform() const
{
    return m_parent ? m_parent->worldTransform() : glm::mat4(1);
}

glm::quat Node::parentWorldOrientation() const
{
    return m_parent ? m_parent->worldOrientation() : glm::quat(1, 0, 0, 0);
}

glm::mat4 Node::worldTransform() const
{
    return m_parent ? m_parent->worldTransform() * transform() : transform();
}

// Splits the local matrix into position, rotation and scale. The parent's world transform must be
// invertible, so no ancestor may have a zero scale; shear cannot be held by these three values.
void Node::setWorldTransform(const glm::mat4& wanted)
{
    const glm::mat4 local = glm::inverse(parentWorldTransform()) * wanted;
    glm::vec3 axes[3] = {glm::vec3(local[0]), glm::vec3(local[1]), glm::vec3(local[2])};
    glm::vec3 scale(glm::length(axes[0]), glm::length(axes[1]), glm::length(axes[2]));
    // Lengths lose the sign of a mirroring, and a quaternion cannot hold one, so it goes into x.
    // Axes scaled by (1, -2, 3) become scale (-1, 2, 3) with a half turn about Z, which multiplies
    // back to the same matrix.
    if (glm::determinant(glm::mat3(local)) < 0)
        scale.x = -scale.x;
    glm::mat3 rotation(1);
    for (int i = 0; i < 3; ++i) {
        // An axis scaled to zero has no direction left; it keeps the identity column instead of
        // dividing by zero.
        if (scale[i] != 0)
            rotation[i] = axes[i] / scale[i];
    }
    setPosition(glm::vec3(local[3]));
    setOrientation(glm::quat_cast(rotation));
    setScale(scale);
}

glm::vec3 Node::worldPosition() const
{
    return glm::vec3(worldTransform()[3]);
}

void Node::setWorldPosition(glm::vec3 position)
{
    setPosition(glm::vec3(glm::inverse(parentWorldTransform()) * glm::vec4(position, 1)));
}

glm::quat Node::worldOrientation() const
{
    // Normalized at each level so rounding does not build up along a deep chain.
    return glm::normalize(parentWorldOrientation() * m_orientation.value());
}

void Node::setWorldOrientation(glm::quat orientation)
{
    setOrientation(glm::inverse(parentWorldOrientation()) * orientation);
}

glm::vec3 Node::worldScale() const
{
    const glm::mat4 world = worldTransform();
    // Lengths are never negative, so a mirrored node reports positive scales here.
    return {glm::length(glm::vec3(world[0])), glm::length(glm::vec3(world[1])), glm::length(glm::vec3(world[2]))};
}

void Node::lookAt(glm::vec3 target, glm::vec3 up)
{
    const glm::vec3 forward = target - worldPosition();
    // A target at the node's own position, or a NaN, gives no direction and leaves the orientation
    // alone.
    if (!(glm::length(forward) > 1e-9f))
        return;
    // The node looks along −Z, so its +Z axis points away from the target. From the origin towards
    // (0, 0, -5) with up +Y, z is (0, 0, 1), x is (1, 0, 0) and y is (0, 1, 0): no rotation.
    const glm::vec3 z = -glm::normalize(forward);
    glm::vec3 x = glm::cross(up, z);
    if (!(glm::length(x) > 1e-6f)) {
        // Looking straight along up: any sideways axis will do.
        x = glm::cross(std::fabs(z.z) < 0.9f ? glm::vec3(0, 0, 1) : glm::vec3(1, 0, 0), z);
    }
    x = glm::normalize(x);
    // z and x are perpendicular unit vectors, so their cross product already has unit length.
    const glm::vec3 y = glm::cross(z, x);
    setWorldOrientation(glm::quat_cast(glm::mat3(x, y, z)));
}

glm::mat4 Node::presentationTransform(double time) const
{
    return composeTransform(m_position.presentation(time), m_orientation.presentation(time),
                            m_scale.presentation(time));
}

glm::mat4 Node::presentationWorldTransform(double time) const
{
    // The same time is passed up the whole chain, so parents and children are taken from one
    // moment.
    return m_parent ? m_parent->presentationWorldTransform(time) * presentationTransform(time)
                    : presentationTransform(time);
}

glm::quat Node::presentationWorldOrientation(double time) const
{
    const glm::quat local = m_orientation.presentation(time);
    return m_parent ? glm::normalize(m_parent->presentationWorldOrientation(time) * local) : local;
}

void Node::setHidden(bool hidden)
{
    m_hidden = hidden;
    noteChange();
}

void Node::setGeometry(std::shared_ptr<Geometry> geometry)
{
    m_geometry = std::move(geometry);
    noteChange();
}

void Node::setLight(std::optional<Light> light)
{
    m_light = light;
    noteChange();
}

void Node::setCamera(std::optional<Camera> camera)
{
    m_camera = camera;
    noteChange();
}

void Node::runAction(std::shared_ptr<const Action> action, std::string key)
{
    if (!action)
        return;
    if (!key.empty())
        removeAction(key);
    // The run keeps its own progress apart from the shared, const action. Stamping it with the
    // scene time makes the first step count from now.
    m_actions.push_back(RunningAction{std::move(key), action->start(), sceneTime()});
    noteChange();
}

// An empty key matches the actions that were added without one, and removes them all.
void Node::removeAction(const std::string& key)
{
    std::erase_if(m_actions, [&key](const RunningAction& entry) { return entry.key == key; });
}

void Node::removeAllActions()
{
    m_actions.clear();
}

bool Node::hasAction(const std::string& key) const
{
    return std::any_of(m_actions.begin(), m_actions.end(),
                       [&key](const RunningAction& entry) { return entry.key == key; });
}

void Node::runActions(double time)
{
    if (m_actions.empty())
        return;
    // A block may drop the last outside reference to this node; holding one keeps it alive until
    // the loop ends.
    auto self = weak_from_this().lock();
    // A block may add or remove actions of this node while it runs.
    const std::vector<RunningAction> running = m_actions;
    for (const auto& entry : running) {
        // Looks the run up again in the live list: one removed by an earlier block is skipped.
        // Runs added meanwhile are not in the snapshot and wait for the next call.
        auto it = std::find_if(m_actions.begin(), m_actions.end(),
                               [&entry](const RunningAction& item) { return item.run == entry.run; });
        if (it == m_actions.end())
            continue;
        // From lastTime 2.0 to time 2.5 the step is 0.5. If time goes back the step is 0 and
        // lastTime stays, so no stretch is played twice.
        const double dt = time > it->lastTime ? time - it->lastTime : 0.0;
        // Updated before the step, because the step may change m_actions and invalidate the
        // iterator.
        it->lastTime = std::max(it->lastTime, time);
        const auto left = entry.run->step(*this, dt);
        if (left) {
            // Matched by run, not by key: the block may have started a new action under the same
            // key, and that one must stay.
            std::erase_if(m_actions, [&entry](const RunningAction& item) { return item.run == entry.run; });
        }
    }
}

void Node::removeAllAnimations()
{
    m_position.cancel();
    m_orientation.cancel();
    m_scale.cancel();
    if (m_geometry) {
        // Materials can be shared, so this also stops the glide for other nodes that draw them.
        for (const auto& element : m_geometry->elements())
            element.material->removeAllAnimations();
    }
}

bool Node::isAnimating(double time) const
{
    // A listed action counts as animating at any time, whatever the glides are doing.
    if (!m_actions.empty() || m_position.isAnimating(time) || m_orientation.isAnimating(time)
        || m_scale.isAnimating(time))
        return true;
    if (m_geometry) {
        for (const auto& element : m_geometry->elements()) {
            if (element.material->isAnimating(time))
                return true;
        }
    }
    return false;
}

void Node::settle(double time)
{
    m_position.settle(time);
    m_orientation.settle(time);
    m_scale.settle(time);
    if (m_geometry) {
        for (const auto& element : m_geometry->elements())
            element.material->settle(time);
    }
}

std::shared_ptr<Node> Node::clone() const
{
    // Lives for one call, so two clones of the same node never share a copied material.
    MaterialMap materials;
    return cloneTree(*this, materials);
}

} // namespace platform
