#pragma once

#include <optional>

#include "posture/VeilSpeed.h"

namespace nulva {

// What one step of the veil reads of the posture and the settings.
struct VeilInputs {
    // upright, drifting or slouching.
    bool tracking = false;
    bool enabled = true;
    // A call or full-screen quiet time is in force.
    bool quiet = false;
    // Degrees of head drop below the upright pose; absent while unknown.
    std::optional<double> drop;
    // The neck load, 0...1.
    double load = 0;
    // The effective slouch threshold (degrees) and hold (seconds).
    double threshold = 15;
    double hold = 15;
    VeilSpeed speed = VeilSpeed::normal;
};

// How far the veil should cover the screens, and since when the head has been past the
// threshold in this episode (system uptime).
struct VeilModel {
    double coverage = 0;
    std::optional<double> overSince;

    bool operator==(const VeilModel&) const = default;

    // The model dt seconds later, at uptime now. dt counts at most 0.5 s (a late tick never
    // moves the veil further) and not at all when negative or not a number.
    VeilModel advanced(const VeilInputs& inputs, double now, double dt) const;

    // Where the veil heads at a drop past the threshold: 0.3 right at it, 1.0 from 20 degrees
    // past it, smoothstep between.
    static double target(double drop, double threshold);
    // Seconds past the threshold before the veil starts to rise: a third of the hold, at least 2.
    static double onsetDelay(double hold);
    // 0.75 with a fresh neck to 1.5 at full load (a load that is not a number counts as 0).
    static double loadFactor(double load);
};

} // namespace nulva
