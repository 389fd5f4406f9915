/*
 * Adapts a HeadRig to the StageRig interface, so code that knows only the interface can drive it.
 */
#pragma once

#include "exercises/StageRig.h"

namespace nulva {

class HeadRig;

// A head rig as a stage sees it.
class HeadRigStage final : public StageRig {
public:
    explicit HeadRigStage(HeadRig& rig);

    void setView(HeadCamera view) override;
    double placeCamera() override;
    double turn() const override;
    void setTurn(double radians) override;
    void setTint(HeadTint tint, bool isDark, bool isFaded, bool animated) override;
    void setBackdrop(HeadBackdrop backdrop, bool isDark) override;
    void setBreathing(bool on) override;
    void play(const std::vector<CoachMove>& moves) override;
    void stopDemo() override;
    void showPose(const HeadPose& pose, double duration) override;

private:
    // Held by reference and not owned: the rig has to outlive this object.
    HeadRig& m_rig;
};

} // namespace nulva
