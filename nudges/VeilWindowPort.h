#pragma once

#include <memory>

#include "platform/appkit/ScreenPort.h"

namespace nulva {

// How a veil window moves to a new coverage.
struct VeilAnimation {
    enum class Curve {
        linear,
        // Cubic Bézier (0, 0) (0.58, 1): fast, then settling.
        easeOut,
    };

    // Seconds; 0 applies the coverage at once.
    double duration = 0;
    Curve curve = Curve::linear;

    bool operator==(const VeilAnimation&) const = default;
};

// One screen's overlay window of the veil, as the controller drives it. Main thread only.
class VeilWindowPort {
public:
    virtual ~VeilWindowPort() = default;

    // Shows the window above the others without taking focus.
    virtual void orderFront() = 0;
    // Takes the window off the screen and frees what it drew with; the port stays as an
    // empty shell (a second call does nothing).
    virtual void orderOut() = 0;
    // The coverage the view was last given (where it is heading, not where it is drawn).
    virtual double coverage() const = 0;
    // Gives the view a coverage and moves its curtain there. The move starts from what is
    // drawn now; the coverage it is already heading to changes nothing, so a running move
    // goes on and a still view stays untouched.
    virtual void setCoverage(double coverage, VeilAnimation animation) = 0;
};

// Makes the veil's windows.
class VeilWindowFactory {
public:
    virtual ~VeilWindowFactory() = default;

    // A window covering screen, or null when none can be shown on it (an empty frame, or a
    // display where overlays cannot be placed).
    virtual std::shared_ptr<VeilWindowPort> makeWindow(const platform::ScreenInfo& screen) = 0;
};

} // namespace nulva
