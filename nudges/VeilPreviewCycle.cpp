/*
 * Computes the miniature veil's level purely from elapsed time, so a caller needs no state between
 * frames.
 */
#include "nudges/VeilPreviewCycle.h"

#include <cmath>

namespace nulva {

double VeilPreviewCycle::riseSeconds(VeilSpeed speed)
{
    return double(nominalSeconds(speed)) / 10.0;
}

double VeilPreviewCycle::cycleSeconds(VeilSpeed speed)
{
    return riseSeconds(speed) + holdSeconds + fallSeconds + restSeconds;
}

double VeilPreviewCycle::level(VeilSpeed speed, double elapsed)
{
    const double rise = riseSeconds(speed);
    double t = std::fmod(elapsed, cycleSeconds(speed));
    if (std::isnan(t))
        return 0.0;
    // fmod keeps the sign of elapsed, so a negative time is shifted into the cycle.
    if (t < 0)
        t += cycleSeconds(speed);
    if (t < rise) {
        // Halfway through the rise u is 0.5 and the level 0.72 * 0.75 = 0.54.
        const double u = 1.0 - t / rise;
        return peak * (1.0 - u * u);
    }
    if (t < rise + holdSeconds)
        return peak;
    if (t < rise + holdSeconds + fallSeconds)
        return peak * (1.0 - (t - rise - holdSeconds) / fallSeconds);
    return 0.0;
}

} // namespace nulva
