/*
 * Compares two head poses field by field with strict limits, so a zero tolerance or a NaN angle
 * makes them not close.
 */
#include "exercises/HeadPose.h"

#include <cmath>

namespace nulva {

bool HeadPose::isClose(const HeadPose& other, double tolerance) const
{
    return std::fabs(pitch - other.pitch) < tolerance && std::fabs(roll - other.roll) < tolerance
        && std::fabs(yaw - other.yaw) < tolerance && std::fabs(tuck - other.tuck) < 0.01
        && std::fabs(shoulderLift - other.shoulderLift) < 0.01 && shoulderRoll == other.shoulderRoll;
}

} // namespace nulva
