/*
 * Loads the head model, hangs it scaled and shifted under one root, and keeps the rest transforms
 * of the joints it will move. Both pose calls start again from those rest values, so poses replace
 * one another instead of adding up. The pods hang from the last neck joint and follow it. Fading
 * works from the colours gathered at construction. When loading fails the joint and paint lists
 * stay empty, and posing or fading changes nothing visible.
 */
#include "exercises/HeadAssembly.h"

#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/scene/Geometry.h"
#include "platform/scene/GltfLoader.h"
#include "platform/scene/Material.h"
#include "platform/scene/Node.h"
#include "platform/scene/Primitives.h"

namespace nulva {

namespace {

// Degrees to radians with the sign turned: 10 degrees become about -0.175.
constexpr float angleScale = -0.017453292f;

const platform::Logger& appLogger()
{
    static const platform::Logger logger("studio.quorvale.Nulva", "app");
    return logger;
}

glm::quat axisRotation(const glm::vec3& axis, float angle)
{
    return glm::angleAxis(angle, axis);
}

// Meshes of the pods, made once and shared (they never change).
struct PodMeshes {
    // Coarser than a GPU would take: a bud is a few pixels wide.
    std::shared_ptr<const platform::Mesh> bud = std::make_shared<platform::Mesh>(platform::primitives::sphere(0.058f, 16));
    std::shared_ptr<const platform::Mesh> stem
        = std::make_shared<platform::Mesh>(platform::primitives::capsule(0.021f, 0.19f, 10, 3));
    std::shared_ptr<const platform::Mesh> tip
        = std::make_shared<platform::Mesh>(platform::primitives::cylinder(0.017f, 0.006f, 8));
    std::shared_ptr<const platform::Mesh> dot = std::make_shared<platform::Mesh>(platform::primitives::sphere(0.014f, 8));
};

const PodMeshes& podMeshes()
{
    static const PodMeshes meshes;
    return meshes;
}

std::shared_ptr<platform::Material> accentMaterial()
{
    auto material = platform::Material::make(platform::Color::fromSrgb8(158, 163, 168));
    material->setMetalness(0.8f);
    material->setRoughness(0.3f);
    return material;
}

std::shared_ptr<platform::Node> meshNode(const std::shared_ptr<const platform::Mesh>& mesh,
                                         std::shared_ptr<platform::Material> material, const char* name)
{
    auto node = platform::Node::make(name);
    node->setGeometry(std::make_shared<platform::Geometry>(mesh, std::move(material)));
    return node;
}

// The system grey, taken for a loaded surface whose colour is not a plain colour.
const platform::Color systemGray = platform::Color::fromSrgb8(142, 142, 147);

} // namespace

glm::vec3 HeadAssembly::headAnchor()
{
    static const glm::vec3 anchor(0, 52.5f, 1.5f);
    return anchor;
}

glm::vec3 HeadAssembly::podAnchor()
{
    static const glm::vec3 anchor(6.2f, 56.3f, -1.2f);
    return anchor;
}

// Must match the scale and position given to the container in the constructor, or the pods leave
// the ears. The head anchor lands at (0, 0.55, 0) and the pod anchor at (0.465, 0.835, -0.2025).
glm::vec3 HeadAssembly::assemblyPoint(glm::vec3 modelPoint)
{
    return (modelPoint - headAnchor()) * modelScale + glm::vec3(0, 0.55f, 0);
}

HeadAssembly::HeadAssembly(std::shared_ptr<platform::Material> podsMaterial)
    : m_root(platform::Node::make("assembly"))
{
    const std::string file = std::string(modelResource) + "." + modelExtension;
    const auto path = platform::Bundle::main().resourcePath(file);
    platform::GltfLoader::Result loaded;
    if (path)
        loaded = platform::GltfLoader::loadFile(*path);
    else
        loaded.error = "not in the resource folder";
    if (!loaded) {
        appLogger().error(file + " is missing from the bundle - the coach is empty");
        appLogger().error("head model: " + loaded.error);
        return;
    }

    auto container = platform::Node::make("container");
    // Held by value, since moving the children to the container may alter the loaded root's own
    // list during the loop.
    const auto topLevel = loaded.root->children();
    for (const auto& child : topLevel)
        container->addChild(child);
    // Runs before the pods are attached, so fading leaves their materials alone.
    collectPaint(*container);
    container->setScale(glm::vec3(modelScale));
    // Scaling works about the model's origin, so the scaled anchor is taken off again: y is 0.55 -
    // 0.075 * 52.5 = -3.3875.
    container->setPosition(glm::vec3(0, 0.55f, 0) - modelScale * headAnchor());
    m_root->addChild(container);

    // The order matters: shares grow along this list, and the last joint found carries the pods
    // and the tuck. Names the model lacks are skipped.
    const char* neckNames[] = {"n9", "n10", "n11"};
    std::vector<std::shared_ptr<platform::Node>> found;
    for (const char* name : neckNames) {
        if (auto node = container->childNode(name, true))
            found.push_back(std::move(node));
    }
    // At least 1, so that a single joint does not divide by zero. With three joints s runs 0, 0.5,
    // 1 and the pitch shares are 0.45, 0.725 and 1.
    const float last = float(std::max<std::size_t>(found.size(), 2) - 1);
    for (std::size_t i = 0; i < found.size(); ++i) {
        const float s = float(i) / last;
        m_neck.push_back({found[i], found[i]->position(), found[i]->worldOrientation(),
                          {0.45f + 0.55f * s, 0.40f + 0.60f * s, 0.25f + 0.75f * s}});
    }
    for (const char* name : {"n13", "n16"}) {
        if (auto node = container->childNode(name, true))
            m_arms.push_back({node, node->position(), node->worldOrientation(), {}});
    }
    if (!m_neck.empty())
        buildPods(podsMaterial);
}

void HeadAssembly::collectPaint(platform::Node& node)
{
    // Keeps animations that came with the model from competing with the transforms set by the pose
    // calls.
    node.removeAllAnimations();
    if (const auto& geometry = node.geometry()) {
        // A material used by several nodes is listed more than once, each time with its loaded
        // colour, as nothing has been repainted yet.
        for (const auto& material : geometry->materials())
            m_paint.push_back({material, material->diffuseIsTexture() ? systemGray : material->diffuse()});
    }
    for (const auto& child : node.children())
        collectPaint(*child);
}

void HeadAssembly::buildPods(const std::shared_ptr<platform::Material>& podsMaterial)
{
    const auto& head = m_neck.back().node;
    const PodMeshes& meshes = podMeshes();
    // The sign mirrors the x offset, the stem's tilt and the sensor's side, so one set of numbers
    // serves both ears.
    for (const float s : {-1.0f, 1.0f}) {
        auto pod = platform::Node::make("pod");
        head->addChild(pod);
        glm::vec3 anchor = assemblyPoint(podAnchor());
        anchor.x *= s;
        // The pod gets its parent first and its world place second; from then on it moves with the
        // head. Assembly space equals world space here because the new root has no parent or
        // transform yet.
        pod->setWorldTransform(glm::translate(glm::mat4(1), anchor));

        auto bud = meshNode(meshes.bud, podsMaterial, "bud");
        bud->setScale({0.82f, 1.0f, 1.12f});
        pod->addChild(bud);

        auto holder = platform::Node::make("stemHolder");
        holder->setPosition({0, -0.01f, 0.01f});
        holder->setEulerAngles({-0.32f, 0, s * 0.35f});
        pod->addChild(holder);

        auto stem = meshNode(meshes.stem, podsMaterial, "stem");
        // Half of the capsule's 0.19, so the stem hangs from the holder's origin and tilts about
        // its upper end; the same offset puts the tip at the lower end.
        stem->setPosition({0, -0.095f, 0});
        holder->addChild(stem);

        auto accent = accentMaterial();
        auto tip = meshNode(meshes.tip, accent, "tip");
        tip->setPosition({0, -0.095f, 0});
        stem->addChild(tip);

        auto dot = meshNode(meshes.dot, accent, "sensor");
        dot->setPosition({s * 0.045f, 0.012f, 0.02f});
        bud->addChild(dot);

        m_podNodes.push_back(std::move(pod));
    }
}

HeadPose HeadAssembly::lastPose() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_lastPose;
}

void HeadAssembly::apply(const HeadPose& pose)
{
    {
        // The lock covers only the recorded pose, so that lastPose can copy it from another
        // thread; the node changes below are outside it.
        std::lock_guard<std::mutex> guard(m_lock);
        m_lastPose = pose;
    }
    const float pitch = float(pose.pitch) * angleScale;
    const float roll = float(pose.roll) * angleScale;
    const float yaw = float(pose.yaw) * angleScale;
    for (const auto& joint : m_neck) {
        // An earlier tuck moved the last joint; without this reset it would stay in the new pose.
        joint.node->setPosition(joint.position);
        // Read from right to left: rest orientation, then roll, pitch and yaw about the world
        // axes. Shares are parts of the whole turn, not increments: a pitch of 10 reaches the
        // three joints as 4.5, 7.25 and 10 degrees. Joints are set in list order, because turning
        // a parent after its child would carry the child along.
        const glm::quat q = axisRotation({0, 1, 0}, joint.share.yaw * yaw) * axisRotation({1, 0, 0}, joint.share.pitch * pitch)
            * axisRotation({0, 0, 1}, joint.share.roll * roll) * joint.worldOrientation;
        joint.node->setWorldOrientation(q);
    }
    // Without a tuck the head stays exactly where the rotations put it (a world round trip
    // would move it by rounding).
    if (m_neck.empty() || pose.tuck == 0)
        return;
    const auto& head = m_neck.back().node;
    glm::vec3 position = head->worldPosition();
    // Taken after the rotations and along world z, so the tuck slides the head level whatever its
    // pitch: a tuck of 1 moves it by -0.24.
    position.z += float(pose.tuck) * -0.24f;
    head->setWorldPosition(position);
}

void HeadAssembly::applyShoulders(const HeadPose& pose)
{
    glm::vec3 offset(0, float(pose.shoulderLift) * 0.24f, 0);
    if (pose.shoulderRoll) {
        const double phi = *pose.shoulderRoll;
        // The circle replaces the lift. Its angle is in radians: 0 gives y 0.1 and z 0.1, a
        // quarter turn gives y 0.2 and z 0, and y never falls below the rest height.
        offset = glm::vec3(0, float(0.1 + 0.1 * std::sin(phi)), float(0.1 * std::cos(phi)));
    }
    for (const auto& joint : m_arms) {
        // The offset is added to the current place, so each call must begin at rest or the
        // shoulders would drift.
        joint.node->setPosition(joint.position);
        if (offset != glm::vec3(0))
            joint.node->setWorldPosition(joint.node->worldPosition() + offset);
    }
}

void HeadAssembly::setFaded(bool faded, bool isDark)
{
    const platform::Color grey = isDark ? platform::Color::fromSrgb8(81, 86, 90) : platform::Color::fromSrgb8(196, 200, 203);
    // Blends from the stored colour, not the current one, so repeated fading does not deepen the
    // grey.
    for (const auto& entry : m_paint)
        entry.material->setDiffuse(faded ? entry.color.blended(grey, 0.72f) : entry.color);
}

} // namespace nulva
