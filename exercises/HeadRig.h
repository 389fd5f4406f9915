#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "exercises/CoachMove.h"
#include "exercises/HeadAssembly.h"
#include "exercises/HeadBackdrop.h"
#include "exercises/HeadCamera.h"
#include "exercises/HeadFraming.h"
#include "exercises/HeadTint.h"
#include "platform/scene/Color.h"
#include "platform/scene/Scene.h"

namespace platform {
class Action;
class Material;
class Node;
} // namespace platform

namespace nulva {

// One complete scene of the coach head: the assembly in a breathing body, three lights and a
// lighting environment, a camera on an orbit with a few viewpoints and a user turn, and a
// background of a flat backdrop with a soft glow that shows the posture state. Plays the
// coach's demonstrations as looping actions. Main thread only.
class HeadRig {
public:
    explicit HeadRig(HeadFraming framing);
    HeadRig(const HeadRig&) = delete;
    HeadRig& operator=(const HeadRig&) = delete;

    static platform::Color backdropColor(HeadBackdrop backdrop, bool isDark);
    static platform::Color tintColor(HeadTint tint, bool isDark);

    // Clamps the turn, writes the clamp back into it and moves the camera; returns the yaw
    // used (radians).
    double placeCamera();
    // Does nothing when both equal the stored ones and a background is drawn already.
    void setBackdrop(HeadBackdrop backdrop, bool isDark);
    // Does nothing unless something differs or no tint was set yet.
    void setTint(HeadTint tint, bool isDark, bool isFaded, bool animated);
    void setBreathing(bool on);
    // Starts the looping demonstration of moves; an empty list stops it.
    void play(const std::vector<CoachMove>& moves);

    platform::Scene& scene() { return m_scene; }
    const platform::Scene& scene() const { return m_scene; }
    const std::shared_ptr<platform::Node>& camera() const { return m_camera; }
    HeadFraming framing() const { return m_framing; }
    const std::shared_ptr<platform::Node>& body() const { return m_body; }
    HeadAssembly& live() { return *m_live; }
    const HeadAssembly& live() const { return *m_live; }
    const std::shared_ptr<platform::Material>& pods() const { return m_pods; }
    std::optional<HeadTint> tint() const { return m_tint; }
    bool isDark() const { return m_isDark; }
    bool isFaded() const { return m_isFaded; }
    bool breathing() const { return m_breathing; }
    HeadBackdrop backdrop() const { return m_backdrop; }

    HeadCamera view() const { return m_view; }
    void setView(HeadCamera view) { m_view = view; }
    double turn() const { return m_turn; }
    void setTurn(double radians) { m_turn = radians; }

    // A glide from one pose to a move's pose over the move's duration (or, for a shoulder
    // circle, one full circle), applied to the assembly on every frame.
    static std::shared_ptr<const platform::Action> moveAction(std::weak_ptr<HeadAssembly> assembly,
                                                              const HeadPose& from, const CoachMove& to);
    // from + (to − from) × smoothstep(elapsed / max(duration, 0.01)); no shoulder roll.
    static HeadPose blendPoses(const HeadPose& from, const HeadPose& to, double elapsed, double duration);
    // to, with the shoulder phase moved on by one circle per duration.
    static HeadPose rollShoulders(const HeadPose& to, double elapsed, double duration);

private:
    void addLights();
    void addCamera();
    void redrawBackdrop();

    platform::Scene m_scene;
    std::shared_ptr<platform::Node> m_camera;
    HeadFraming m_framing;
    std::shared_ptr<platform::Node> m_body;
    std::shared_ptr<platform::Material> m_pods;
    std::shared_ptr<HeadAssembly> m_live;
    std::optional<HeadTint> m_tint;
    bool m_isDark = false;
    bool m_isFaded = false;
    bool m_breathing = false;
    HeadBackdrop m_backdrop = HeadBackdrop::background;
    HeadCamera m_view = HeadCamera::threeQuarter;
    double m_turn = 0;
};

} // namespace nulva
