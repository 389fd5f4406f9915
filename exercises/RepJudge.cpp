#include "exercises/RepJudge.h"

#include <cmath>

namespace nulva {

namespace {

double sign(double value)
{
    return value >= 0 ? 1.0 : -1.0;
}

} // namespace

bool RepJudge::judge(const StepTarget& target, double pitch, double roll, double yaw)
{
    // Every comparison is written so that a NaN makes it false.
    const double reference = firstSide.value_or(1.0);
    const double needed = factor * target.angle;
    switch (target.kind) {
    case StepTarget::Kind::down:
        return -pitch >= needed;
    case StepTarget::Kind::up:
        return pitch >= needed;
    case StepTarget::Kind::tilt:
        if (target.side == StepTarget::Side::opposite)
            return roll * -reference >= needed;
        if (!(std::fabs(roll) >= needed))
            return false;
        firstSide = sign(roll);
        return true;
    case StepTarget::Kind::turn:
        if (target.side == StepTarget::Side::opposite)
            return yaw * -reference >= needed;
        if (!(std::fabs(yaw) >= needed))
            return false;
        firstSide = sign(yaw);
        return true;
    case StepTarget::Kind::diagonal:
        if (!(-pitch >= factor * target.downAngle))
            return false;
        if (target.side == StepTarget::Side::opposite)
            return yaw * -reference >= needed;
        if (!(std::fabs(yaw) >= needed))
            return false;
        firstSide = sign(yaw);
        return true;
    case StepTarget::Kind::level:
        return std::fabs(pitch) < levelBand && std::fabs(roll) < levelBand;
    case StepTarget::Kind::timed:
        return false;
    }
    return false;
}

} // namespace nulva
