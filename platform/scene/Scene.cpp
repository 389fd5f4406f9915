/*
 * Holds the node tree with its background and light, and moves the tree through time. An update
 * first runs the actions of the nodes, then settles their glides in a second pass. Both passes go
 * over a flat list of shared pointers, so an action that adds or removes nodes does not disturb
 * the loop.
 */
#include "platform/scene/Scene.h"

#include "platform/scene/SceneChanges.h"
#include "platform/scene/Transaction.h"

namespace platform {

namespace {

void collect(const std::shared_ptr<Node>& node, std::vector<std::shared_ptr<Node>>& out)
{
    out.push_back(node);
    for (const auto& child : node->children())
        collect(child, out);
}

} // namespace

Scene::Scene()
    : m_root(Node::make("root"))
{
}

void Scene::setBackground(SceneBackground background)
{
    m_background = std::move(background);
    // Rises even when the new background equals the old one; SceneRenderer's footprints compare
    // this number.
    ++m_backgroundRedraws;
    SceneChanges::note();
}

void Scene::setLightingEnvironment(LightingEnvironment environment)
{
    m_environment = std::move(environment);
    SceneChanges::note();
}

void Scene::collectNodes(std::vector<std::shared_ptr<Node>>& out) const
{
    collect(m_root, out);
}

void Scene::update(double now)
{
    {
        // Whatever scope the caller has open, what actions do shows at once.
        Transaction immediate(0);
        m_scratch.clear();
        collectNodes(m_scratch);
        for (const auto& node : m_scratch)
            node->runActions(now);
    }
    // Gathered again because the actions may have changed the tree.
    m_scratch.clear();
    collectNodes(m_scratch);
    for (const auto& node : m_scratch)
        node->settle(now);
    // Lets go of the shared pointers, so that nodes taken out of the tree are not kept alive until
    // the next update.
    m_scratch.clear();
}

void Scene::update()
{
    update(sceneTime());
}

bool Scene::isAnimating(double now) const
{
    std::vector<const Node*> stack{m_root.get()};
    while (!stack.empty()) {
        const Node* node = stack.back();
        stack.pop_back();
        if (node->isAnimating(now))
            return true;
        for (const auto& child : node->children())
            stack.push_back(child.get());
    }
    return false;
}

} // namespace platform
