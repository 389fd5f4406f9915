#include "ui/style/RoundHalfAway.h"

#include <cmath>
#include <limits>

namespace nulva {

std::optional<std::int64_t> roundHalfAway(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // 2^63 is the first double past the range; -2^63 itself is in it.
    constexpr double limit = 9223372036854775808.0;
    const double rounded = std::round(value);
    if (rounded >= limit)
        return std::numeric_limits<std::int64_t>::max();
    if (rounded < -limit)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(rounded);
}

} // namespace nulva
