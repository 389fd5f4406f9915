#pragma once

#include "posture/VeilSpeed.h"

namespace nulva {

// The settings' miniature veil: it rises ten times faster than the real one, holds, falls and
// rests, over and over. Levels are shares of the miniature's height.
class VeilPreviewCycle {
public:
    VeilPreviewCycle() = delete;

    static constexpr double peak = 0.72;
    // What a still preview shows.
    static constexpr double stillLevel = peak * 0.6;
    static constexpr double holdSeconds = 1.1;
    static constexpr double fallSeconds = 0.35;
    static constexpr double restSeconds = 0.7;
    // The pill shows above this level.
    static constexpr double pillLevel = 0.3;

    // A tenth of the speed's nominal seconds: 3.3, 2.0, 1.3.
    static double riseSeconds(VeilSpeed speed);
    // Rise, hold, fall and rest.
    static double cycleSeconds(VeilSpeed speed);
    // The level elapsed seconds after the cycle started: an ease-out rise to the peak, the
    // hold, a linear fall, the rest at 0. Time that is not a number shows the rest.
    static double level(VeilSpeed speed, double elapsed);
    static bool showsPill(double level) { return level > pillLevel; }
};

} // namespace nulva
