/*
 * Passes a stage's calls on to one HeadRig and keeps no state of its own. Most calls go straight
 * through; stopping a demonstration and showing a single pose are built from the rig's play and
 * its live assembly.
 */
#include "exercises/HeadRigStage.h"

#include "exercises/HeadRig.h"
#include "platform/scene/Transaction.h"

namespace nulva {

HeadRigStage::HeadRigStage(HeadRig& rig)
    : m_rig(rig)
{
}

void HeadRigStage::setView(HeadCamera view)
{
    m_rig.setView(view);
}

double HeadRigStage::placeCamera()
{
    return m_rig.placeCamera();
}

double HeadRigStage::turn() const
{
    return m_rig.turn();
}

void HeadRigStage::setTurn(double radians)
{
    m_rig.setTurn(radians);
}

void HeadRigStage::setTint(HeadTint tint, bool isDark, bool isFaded, bool animated)
{
    m_rig.setTint(tint, isDark, isFaded, animated);
}

void HeadRigStage::setBackdrop(HeadBackdrop backdrop, bool isDark)
{
    m_rig.setBackdrop(backdrop, isDark);
}

void HeadRigStage::setBreathing(bool on)
{
    m_rig.setBreathing(on);
}

void HeadRigStage::play(const std::vector<CoachMove>& moves)
{
    m_rig.play(moves);
}

void HeadRigStage::stopDemo()
{
    // An empty list is how the rig is told to stop.
    m_rig.play({});
}

void HeadRigStage::showPose(const HeadPose& pose, double duration)
{
    // A glide starts from what is drawn, so a demonstration stopped half-way glides on from there.
    platform::Transaction transaction(duration, platform::TimingFunction::easeOut());
    // Head and shoulders are set inside the same transaction, so they glide together.
    m_rig.live().apply(pose);
    m_rig.live().applyShoulders(pose);
}

} // namespace nulva
