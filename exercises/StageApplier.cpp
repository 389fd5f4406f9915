/*
 * Turns successive head stages into the rig calls that lead from one to the next. update compares
 * the new stage with the one it remembers, lets the stateless applyStage drive the rig, then
 * records what is shown. Drags go through turnBy, apart from the stages. The rig is held by
 * reference and must outlive the applier.
 */
#include "exercises/StageApplier.h"

#include <numbers>

#include "exercises/CoachTurn.h"
#include "exercises/StageRig.h"

namespace nulva {

StageApplier::StageApplier(StageRig& rig)
    : m_rig(rig)
{
}

std::optional<CoachMove> StageApplier::longestHeld(const std::vector<CoachMove>& moves)
{
    std::optional<CoachMove> longest;
    for (const CoachMove& move : moves) {
        if (!longest || move.hold > longest->hold)
            longest = move;
    }
    return longest;
}

void StageApplier::applyStage(StageRig& rig, const HeadStage& stage, bool isDark,
                              const std::optional<HeadStage>& previous, bool force, bool reduceMotion)
{
    // The view is set before the camera is placed, since placing clamps the user's turn for that
    // view.
    if (force || !previous || previous->camera != stage.camera) {
        rig.setView(stage.camera);
        rig.placeCamera();
    }
    rig.setTint(stage.tint, isDark, stage.isFaded, !force);
    rig.setBackdrop(stage.backdrop, isDark);
    rig.setBreathing(!reduceMotion && !stage.demo);

    if (stage.demo) {
        const std::vector<CoachMove>& moves = *stage.demo;
        if (!force && previous && previous->demo == stage.demo)
            return;
        // An empty list goes to play, which then only stops; longestHeld below therefore has a
        // move to return when it is dereferenced.
        if (!reduceMotion || moves.empty()) {
            rig.play(moves);
            return;
        }
        const CoachMove still = *longestHeld(moves);
        rig.stopDemo();
        rig.showPose(still.pose, force ? 0 : stillPoseSeconds);
        return;
    }

    // The pose a demonstration left on the head is not the previous stage's pose: always
    // glide from it.
    if (previous && previous->demo) {
        rig.stopDemo();
        rig.showPose(stage.pose, force ? 0 : stage.smoothing);
        return;
    }
    if (force) {
        rig.showPose(stage.pose, 0);
        return;
    }
    if (previous && stage.pose.isClose(previous->pose, closeness))
        return;
    rig.showPose(stage.pose, stage.smoothing);
}

void StageApplier::update(const HeadStage& stage, bool isDark, bool reduceMotion, bool force)
{
    // With 0 degrees shown, a pose at 0.15 is skipped and 0 stays recorded. A following 0.3 is
    // then shown, where measuring from 0.15 would skip it too.
    const std::optional<HeadStage> previous = m_applied;
    applyStage(m_rig, stage, isDark, previous, force, reduceMotion);
    m_applied = stage;
    // Small changes are measured from the pose really shown, so they cannot creep by.
    if (!force && !stage.demo && previous && !previous->demo && stage.pose.isClose(previous->pose, closeness))
        m_applied->pose = previous->pose;
    m_appliedDark = isDark;
}

double StageApplier::turnBy(double dx)
{
    // A drag of 10 points to the right turns by -6 degrees, about -0.105 rad. The yaw passed on
    // comes from placeCamera, after its clamp.
    m_rig.setTurn(m_rig.turn() + dx * degreesPerPoint * std::numbers::pi / 180);
    const double yaw = m_rig.placeCamera();
    CoachTurn::shared().setFacing(yaw);
    return yaw;
}

void StageApplier::dismantle()
{
    m_rig.stopDemo();
    m_rig.setBreathing(false);
}

} // namespace nulva
