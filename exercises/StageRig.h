#pragma once

#include <vector>

#include "exercises/CoachMove.h"
#include "exercises/HeadBackdrop.h"
#include "exercises/HeadCamera.h"
#include "exercises/HeadPose.h"
#include "exercises/HeadTint.h"

namespace nulva {

// What a head stage changes in its scene: the few operations of the head rig it uses, so
// that what changes when can be decided without one.
class StageRig {
public:
    virtual ~StageRig() = default;

    virtual void setView(HeadCamera view) = 0;
    // Clamps the user's turn for the view, writes the clamp back and moves the camera; the
    // camera's yaw in radians.
    virtual double placeCamera() = 0;
    virtual double turn() const = 0;
    virtual void setTurn(double radians) = 0;
    virtual void setTint(HeadTint tint, bool isDark, bool isFaded, bool animated) = 0;
    virtual void setBackdrop(HeadBackdrop backdrop, bool isDark) = 0;
    virtual void setBreathing(bool on) = 0;
    // Starts the looping demonstration from the pose last applied; an empty list only stops it.
    virtual void play(const std::vector<CoachMove>& moves) = 0;
    virtual void stopDemo() = 0;
    // Glides from the pose shown now to pose with an ease-out over duration seconds (at once
    // for 0).
    virtual void showPose(const HeadPose& pose, double duration) = 0;
};

} // namespace nulva
