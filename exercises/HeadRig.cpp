/*
 * Builds a 3D scene around a head assembly and drives its look and motion. The constructor hangs
 * the assembly under a body node, adds lights and a camera, and places the camera; later calls
 * change stored state and update the scene from it. Breathing moves the body node while
 * demonstrations run on the assembly's own root, so the two can run together. setView and setTurn
 * only store values, so placeCamera has to follow them before the picture changes. Demonstration
 * steps compute a pose from the elapsed time and hand it to the assembly.
 */
#include "exercises/HeadRig.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/trigonometric.hpp>

#include "platform/scene/Action.h"
#include "platform/scene/LightingEnvironment.h"
#include "platform/scene/Material.h"
#include "platform/scene/Node.h"
#include "platform/scene/SceneBackground.h"
#include "platform/scene/Transaction.h"

namespace nulva {

namespace {

constexpr double pi = std::numbers::pi;
// The glow's middle stop, as a share of its radius, and its strength there as a share of the
// centre's: within it the glow is as bright as it always was, and from there it fades out.
constexpr float glowKnee = 0.7f;
constexpr float glowKneeShare = 0.55f;
const char* const breatheKey = "breathe";
const char* const demoKey = "demo";

// Splits a 0xRRGGBB value into its three bytes: 0x2FC98C gives red 47, green 201 and blue 140.
platform::Color hex(unsigned rgb)
{
    return platform::Color::fromSrgb8(int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF));
}

std::shared_ptr<platform::Material> paintMaterial(platform::Color diffuse, float roughness)
{
    auto material = platform::Material::make(diffuse);
    material->setRoughness(roughness);
    material->setMetalness(0);
    return material;
}

} // namespace

// The pod material has to exist before the assembly that takes it, and the view has to be set
// before placeCamera reads it.
HeadRig::HeadRig(HeadFraming framing)
    : m_camera(platform::Node::make("camera"))
    , m_framing(framing)
    , m_body(platform::Node::make("body"))
{
    m_pods = paintMaterial(platform::Color::fromSrgb8(247, 248, 248), 0.2f);
    m_pods->setClearCoat(1.0f);
    m_live = std::make_shared<HeadAssembly>(m_pods);
    m_body->addChild(m_live->root());
    m_scene.rootNode()->addChild(m_body);
    addLights();
    addCamera();
    m_scene.setBackground(platform::SceneBackground::flat(platform::Color::white()));
    m_view = HeadCamera::threeQuarter;
    placeCamera();
}

platform::Color HeadRig::backdropColor(HeadBackdrop backdrop, bool isDark)
{
    switch (backdrop) {
    case HeadBackdrop::background:
        return hex(isDark ? 0x141516 : 0xFFFFFF);
    case HeadBackdrop::elevated:
        return hex(isDark ? 0x1C1D1F : 0xF6F7F7);
    case HeadBackdrop::menuBar:
        return hex(0xDDF5E8);
    }
    return hex(0xFFFFFF);
}

platform::Color HeadRig::tintColor(HeadTint tint, bool isDark)
{
    switch (tint) {
    case HeadTint::upright:
        return hex(isDark ? 0x3DD597 : 0x2FC98C);
    case HeadTint::drifting:
        return hex(isDark ? 0xF2B544 : 0xF0A933);
    case HeadTint::slouching:
        return hex(isDark ? 0xFF7A66 : 0xF2664F);
    case HeadTint::idle:
        return hex(isDark ? 0x5A5F64 : 0xA9B1B5);
    }
    return hex(0x2FC98C);
}

void HeadRig::addLights()
{
    using Stop = platform::LightingEnvironment::Stop;
    m_scene.setLightingEnvironment(platform::LightingEnvironment(
        {Stop{0, platform::Color::fromSrgb8(127, 136, 141)}, Stop{0.42f, platform::Color::fromSrgb8(213, 219, 222)},
         Stop{0.62f, platform::Color::white()}, Stop{1.0f, platform::Color::white()}},
        0.75f));
    struct LightSetup {
        const char* name;
        float intensity;
        platform::Color color;
        glm::vec3 euler;
    };
    const LightSetup lights[] = {
        {"key", 750, platform::Color::fromSrgb8(255, 250, 244), {-0.65f, -0.45f, 0}},
        {"fill", 240, platform::Color::fromSrgb8(238, 244, 250), {-0.2f, 0.9f, 0}},
        {"rim", 650, platform::Color::fromSrgb8(247, 250, 252), {-0.4f, 2.5761f, 0}},
    };
    // Each light gets a node of its own with a rotation but no position, so only its direction is
    // chosen here.
    for (const auto& setup : lights) {
        auto node = platform::Node::make(setup.name);
        node->setLight(platform::Light{setup.intensity, setup.color});
        node->setEulerAngles(setup.euler);
        m_scene.rootNode()->addChild(node);
    }
}

void HeadRig::addCamera()
{
    // Only the lens is set up here; position and aim come from placeCamera.
    platform::Camera camera;
    camera.fieldOfView = 26;
    camera.zNear = 0.1f;
    camera.zFar = 50;
    camera.screenSpaceAmbientOcclusionIntensity = 0.8f;
    camera.screenSpaceAmbientOcclusionRadius = 0.2f;
    m_camera->setCamera(camera);
    m_scene.rootNode()->addChild(m_camera);
}

double HeadRig::placeCamera()
{
    const double preset = presetYawDegrees(m_view) * pi / 180;
    const double low = -45 * pi / 180;
    // A preset beyond 45 degrees raises the upper limit to itself, so that viewpoint stays
    // reachable with no turn.
    const double high = std::max(45 * pi / 180, preset);
    double yaw = preset + m_turn;
    // A NaN turn counts as no turn.
    if (!std::isfinite(yaw))
        yaw = preset;
    yaw = std::min(std::max(yaw, low), high);
    // Storing the clamped turn keeps a long drag from piling up past the limit. With a preset of 0
    // and a turn of 1 radian, yaw stops at about 0.785 and the turn becomes 0.785, so turning back
    // takes effect at once.
    m_turn = yaw - preset;
    const HeadOrbit o = orbit(m_framing);
    // The camera sits on a horizontal circle around the vertical axis: yaw 0 puts it on +z, and a
    // positive yaw moves it towards +x.
    m_camera->setPosition({float(std::sin(yaw)) * o.radius, o.lookAt.y + o.lift, float(std::cos(yaw)) * o.radius});
    m_camera->lookAt(o.lookAt);
    return yaw;
}

void HeadRig::setBackdrop(HeadBackdrop backdrop, bool isDark)
{
    if (backdrop == m_backdrop && isDark == m_isDark && m_scene.background().hasContents())
        return;
    m_backdrop = backdrop;
    redrawBackdrop();
}

void HeadRig::redrawBackdrop()
{
    // The menu bar backdrop is flat and has one colour for light and dark, so the tint does not
    // show on it.
    if (m_backdrop == HeadBackdrop::menuBar) {
        m_scene.setBackground(platform::SceneBackground::flat(backdropColor(HeadBackdrop::menuBar, false)));
        return;
    }
    const platform::Color base = backdropColor(m_backdrop, m_isDark);
    // Until a tint is set the glow uses the upright colour.
    const platform::Color glow = tintColor(m_tint.value_or(HeadTint::upright), m_isDark);
    const float strength = m_isFaded ? 0.12f : (m_isDark ? 0.30f : 0.24f);
    // Centred a little above the middle, and gone before the nearest edge: on a page of the
    // backdrop's own colour no edge of the picture shows.
    const glm::vec2 center(0.5f, 0.5f - 0.18f * 0.5f);
    // The centre is (0.5, 0.41), so the nearest edge is 0.41 away and that becomes the radius. In
    // light mode the glow then goes from 0.24 at the centre to 0.132 at 0.287, and to 0 at 0.41.
    const float radius = std::min({center.x, 1 - center.x, center.y, 1 - center.y});
    m_scene.setBackground(platform::SceneBackground::radialGlow(
        base, glow, center, radius, {{0, strength}, {glowKnee, glowKneeShare * strength}, {1.0f, 0}}));
}

void HeadRig::setTint(HeadTint tint, bool isDark, bool isFaded, bool animated)
{
    if (m_tint && *m_tint == tint && m_isDark == isDark && m_isFaded == isFaded)
        return;
    // The fields are stored before the redraw because redrawBackdrop reads all three of them.
    m_tint = tint;
    m_isDark = isDark;
    m_isFaded = isFaded;
    redrawBackdrop();
    for (const auto& pod : m_live->podNodes())
        pod->setHidden(isFaded);
    platform::Transaction transaction(animated ? 0.35 : 0, platform::TimingFunction::easeOut());
    m_live->setFaded(isFaded, isDark);
}

void HeadRig::setBreathing(bool on)
{
    if (on == m_breathing)
        return;
    m_breathing = on;
    // Removed in both directions, so a stopped breath leaves no action behind under this key.
    m_body->removeAction(breatheKey);
    if (on) {
        // One breath rises 0.03 and sinks again over 4.6 seconds in total.
        const auto up = platform::Action::moveBy({0, 0.03f, 0}, 2.3, platform::TimingFunction::easeInEaseOut());
        m_body->runAction(platform::Action::repeatForever(platform::Action::sequence({up, up->reversed()})), breatheKey);
    } else {
        // The move is relative, so a breath cut off half-way would leave the body raised and the
        // next one would start from there.
        m_body->setPosition(glm::vec3(0));
    }
}

HeadPose HeadRig::blendPoses(const HeadPose& from, const HeadPose& to, double elapsed, double duration)
{
    // The floor of 0.01 prevents a division by zero, and the cap at 1 holds the target pose once
    // the time is up.
    const double t = std::min(elapsed / std::max(duration, 0.01), 1.0);
    // Smoothstep starts and ends at zero speed. At 0.5 of 2 seconds t is 0.25 and s is 0.15625, so
    // a pitch going from 0 to 20 stands at 3.125.
    const double s = t * t * (3 - 2 * t);
    HeadPose pose;
    pose.pitch = from.pitch + (to.pitch - from.pitch) * s;
    pose.roll = from.roll + (to.roll - from.roll) * s;
    pose.yaw = from.yaw + (to.yaw - from.yaw) * s;
    pose.tuck = from.tuck + (to.tuck - from.tuck) * s;
    pose.shoulderLift = from.shoulderLift + (to.shoulderLift - from.shoulderLift) * s;
    return pose;
}

HeadPose HeadRig::rollShoulders(const HeadPose& to, double elapsed, double duration)
{
    HeadPose pose = to;
    // The phase grows steadily without a cap: 1 second into a 4 second circle adds a quarter turn,
    // pi / 2. After a whole duration it has gone round once, so a repeat joins on without a jump.
    pose.shoulderRoll = elapsed / std::max(duration, 0.01) * 2 * pi + to.shoulderRoll.value_or(0);
    return pose;
}

std::shared_ptr<const platform::Action> HeadRig::moveAction(std::weak_ptr<HeadAssembly> assembly, const HeadPose& from,
                                                            const CoachMove& to)
{
    const double duration = to.duration;
    const HeadPose target = to.pose;
    // The glide lasts at least as long as the floor its progress is measured against, so a
    // move of no duration still arrives.
    return platform::Action::custom(std::max(duration, 0.01), [assembly, from, target, duration](platform::Node&, double elapsed) {
        // The action holds only a weak reference, so it does not keep the assembly alive and does
        // nothing once that is gone.
        const auto live = assembly.lock();
        if (!live)
            return;
        // A shoulder circle moves only the shoulders; the head keeps the pose it had.
        if (target.shoulderRoll) {
            live->applyShoulders(rollShoulders(target, elapsed, duration));
            return;
        }
        const HeadPose pose = blendPoses(from, target, elapsed, duration);
        live->apply(pose);
        live->applyShoulders(pose);
    });
}

void HeadRig::play(const std::vector<CoachMove>& moves)
{
    const auto& root = m_live->root();
    // The old demonstration goes first, so an empty list simply stops it and the head stays where
    // it was.
    root->removeAction(demoKey);
    if (moves.empty())
        return;
    // Shoulder circles never pose the head, so it is brought to zero here; otherwise it would
    // circle in whatever pose came before.
    if (moves.front().pose.shoulderRoll) {
        platform::Transaction transaction(0.4, platform::TimingFunction::easeOut());
        m_live->apply(HeadPose::zero());
        m_live->applyShoulders(HeadPose::zero());
    }
    const HeadPose start = m_live->lastPose();
    const std::weak_ptr<HeadAssembly> assembly = m_live;

    std::vector<std::shared_ptr<const platform::Action>> steps;
    // The way from the current pose to the first move is played once, outside the loop.
    steps.push_back(moveAction(assembly, start, moves.front()));
    if (moves.front().hold > 0)
        steps.push_back(platform::Action::wait(moves.front().hold));

    std::vector<std::shared_ptr<const platform::Action>> loop;
    const std::size_t n = moves.size();
    // The index wraps so the last glide leads back to the first move: three moves give 0 to 1, 1
    // to 2 and 2 to 0. A single move glides to itself, which holds a plain pose still and repeats
    // a shoulder circle.
    for (std::size_t i = 1; i <= n; ++i) {
        const CoachMove& next = moves[i % n];
        loop.push_back(moveAction(assembly, moves[i - 1].pose, next));
        if (next.hold > 0)
            loop.push_back(platform::Action::wait(next.hold));
    }
    steps.push_back(platform::Action::repeatForever(platform::Action::sequence(std::move(loop))));
    root->runAction(platform::Action::sequence(std::move(steps)), demoKey);
}

} // namespace nulva
