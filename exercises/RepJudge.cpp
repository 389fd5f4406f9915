#include "exercises/RepJudge.h"

#include <cmath>

namespace nulva {

bool RepJudge::judge(const StepTarget& target, double pitch, double roll, double yaw)
{
    // Every comparison is written so that a NaN makes it false.
    const double needed = factor * target.angle;
    // A sided angle: against the reference (the negative side without one), or either way,
    // the way taken becoming the reference.
    auto sided = [this, &target, needed](double value) {
        if (target.side == StepTarget::Side::opposite)
            return value * -firstSide.value_or(1.0) >= needed;
        if (!(std::fabs(value) >= needed))
            return false;
        firstSide = value >= 0 ? 1.0 : -1.0;
        return true;
    };
    switch (target.kind) {
    case StepTarget::Kind::down:
        return -pitch >= needed;
    case StepTarget::Kind::up:
        return pitch >= needed;
    case StepTarget::Kind::tilt:
        return sided(roll);
    case StepTarget::Kind::turn:
        return sided(yaw);
    case StepTarget::Kind::diagonal:
        // The down part first: when it fails the side is left alone.
        return -pitch >= factor * target.downAngle && sided(yaw);
    case StepTarget::Kind::level:
        return std::fabs(pitch) < levelBand && std::fabs(roll) < levelBand;
    case StepTarget::Kind::timed:
        return false;
    }
    return false;
}

} // namespace nulva
