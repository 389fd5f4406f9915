#pragma once

#include <optional>

#include "exercises/HeadStage.h"

namespace nulva {

class StageRig;

// Keeps a rig in step with the stages a head view is given, changing only what changed:
// the camera when its viewpoint changes (at once, the user's turn kept), the tint (faded in
// unless forced), breathing, the demonstration (an equal one goes on undisturbed) and the
// pose (a glide, skipped for changes under 0.2 degrees). Under Reduce Motion a
// demonstration is shown as the pose of its longest-held move, still. Main thread only.
class StageApplier {
public:
    // Pose changes smaller than this (degrees) are not shown.
    static constexpr double closeness = 0.2;
    // How long the still pose of a demonstration takes to show under Reduce Motion.
    static constexpr double stillPoseSeconds = 0.4;
    // Camera turn per point of a sideways drag: a drag to the right lowers the yaw.
    static constexpr double degreesPerPoint = -0.6;

    explicit StageApplier(StageRig& rig);

    // Applies stage against the one applied last. A forced call (the view's first) places the
    // camera, sets the tint without fading and shows the pose at once.
    void update(const HeadStage& stage, bool isDark, bool reduceMotion, bool force);
    // Turns the camera by a drag of dx points and tells the coach turn; the yaw in radians.
    double turnBy(double dx);
    // The view goes: no demonstration, no breathing.
    void dismantle();

    // What the rig holds: the last stage applied (with the pose last shown) and its appearance.
    const std::optional<HeadStage>& applied() const { return m_applied; }
    std::optional<bool> appliedDark() const { return m_appliedDark; }

    // One application of stage against previous (none: the first).
    static void applyStage(StageRig& rig, const HeadStage& stage, bool isDark, const std::optional<HeadStage>& previous,
                           bool force, bool reduceMotion);
    // The move a demonstration holds longest (the first of equals); none for an empty one.
    static std::optional<CoachMove> longestHeld(const std::vector<CoachMove>& moves);

private:
    StageRig& m_rig;
    std::optional<HeadStage> m_applied;
    std::optional<bool> m_appliedDark;
};

} // namespace nulva
