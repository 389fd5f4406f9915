#pragma once

#include <optional>

#include "exercises/StepTarget.h"

namespace nulva {

// Whether one head attitude, relative to the step's zero, is at the step's target; and which
// side the user took in the current exercise, so that an opposite step asks for the other.
struct RepJudge {
    static constexpr double factor = 0.75;
    static constexpr double levelBand = 9;

    // +1 or -1: the side of the last successful either-sided judgement; absent until then.
    std::optional<double> firstSide;

    // Degrees: pitch positive up, yaw already wrapped into -180...180. A value that is not a
    // number is never at target.
    bool judge(const StepTarget& target, double pitch, double roll, double yaw);
};

} // namespace nulva
