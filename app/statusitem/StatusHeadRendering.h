#pragma once

#include "exercises/HeadPose.h"
#include "platform/scene/Color.h"
#include "platform/scene/Image.h"

namespace nulva {

// What the ring around the tray head shows.
struct StatusHeadLook {
    // Share of the ring the arc covers, 0...1.
    double fill = 0;
    // The arc, and the whole ring when faded.
    platform::Color rim;
    // Greyed head; the ring track takes the rim colour.
    bool faded = false;
    // The whole picture at 45 % opacity.
    bool faint = false;

    bool operator==(const StatusHeadLook&) const = default;
};

// Draws the tray head; the status item decides when. Main thread only.
class StatusHeadRendering {
public:
    virtual ~StatusHeadRendering() = default;

    // Poses the head and draws the square picture, sRGB premultiplied; the reference stays
    // valid until the next call.
    virtual const platform::Image& render(const HeadPose& pose, const StatusHeadLook& look) = 0;
    // The picture with look's ring and arc around the head of the last render, kept as it was
    // drawn: only the ring costs. A fading other than that render's (or no render yet) draws
    // the head again in the pose it holds. The reference stays valid until the next call.
    virtual const platform::Image& recompose(const StatusHeadLook& look) = 0;
    // Pixels per point of the picture.
    virtual double renderScale() const = 0;
    // Turns the camera so that it looks at the head from facing (radians, the coach turn).
    virtual void followFacing(double facing) = 0;
};

} // namespace nulva
