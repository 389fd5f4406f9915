/*
 * Measures yaw against a centre that drifts exponentially towards it, keeping centre and time
 * between calls.
 */
#include "exercises/YawCentering.h"

#include <cmath>

namespace nulva {

namespace {

// Corrects by one revolution only, so callers reduce with fmod first: 350 becomes -10.
double wrap(double degrees)
{
    if (degrees > 180)
        return degrees - 360;
    if (degrees < -180)
        return degrees + 360;
    return degrees;
}

} // namespace

double YawCentering::update(double yaw, double time)
{
    if (!center || !lastTime) {
        center = yaw;
        lastTime = time;
        return 0;
    }
    const double dt = time - *lastTime;
    // A step back in time leaves the centre where it is; 20 s forward closes about 63% of the gap.
    const double a = dt >= 0 ? 1 - std::exp(-dt / timeConstant) : 0;
    const double d = wrap(std::fmod(yaw - *center, 360));
    center = wrap(std::fmod(*center + a * d, 360));
    lastTime = time;
    return wrap(std::fmod(yaw - *center, 360));
}

} // namespace nulva
