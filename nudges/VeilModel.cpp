#include "nudges/VeilModel.h"

#include <algorithm>
#include <cmath>

namespace nulva {

namespace {

// The veil recedes at two thirds of the screen per second: a full veil is gone in 1.5 s.
constexpr double recedeRate = 2.0 / 3.0;

} // namespace

double VeilModel::target(double drop, double threshold)
{
    const double x = std::clamp((drop - threshold) / 20.0, 0.0, 1.0);
    return 0.3 + 0.7 * (x * x * (3.0 - 2.0 * x));
}

double VeilModel::onsetDelay(double hold)
{
    // std::max keeps 2 when the hold is not a number.
    return std::max(2.0, hold / 3.0);
}

double VeilModel::loadFactor(double load)
{
    const double clamped = std::isnan(load) ? 0.0 : std::clamp(load, 0.0, 1.0);
    return 0.75 + 0.75 * clamped;
}

VeilModel VeilModel::advanced(const VeilInputs& inputs, double now, double dt) const
{
    if (!inputs.tracking || !inputs.enabled || inputs.quiet || !inputs.drop)
        return VeilModel{};

    const double step = dt > 0 ? std::min(dt, 0.5) : 0.0;
    const double drop = *inputs.drop;
    VeilModel next = *this;
    // Written so that a drop or threshold that is not a number counts as below.
    if (!(drop >= inputs.threshold) || std::isnan(drop - inputs.threshold)) {
        next.overSince.reset();
        next.coverage = std::max(0.0, coverage - step * recedeRate);
        return next;
    }
    if (!next.overSince)
        next.overSince = now;
    if (now - *next.overSince < onsetDelay(inputs.hold))
        return next;

    const double goal = target(drop, inputs.threshold);
    if (coverage < goal)
        next.coverage = std::min(goal, coverage + step * loadFactor(inputs.load) * riseStep(inputs.speed));
    else
        next.coverage = std::max(goal, coverage - step * recedeRate);
    return next;
}

} // namespace nulva
