#pragma once

#include <algorithm>
#include <cmath>

namespace nulva {

// The neck load as a break suggestion shows it, a fraction for its percent: at most all of
// it, a load that is not a number as none.
inline double shownLoadFraction(double load)
{
    if (std::isnan(load))
        return 0.0;
    return std::clamp(load, 0.0, 1.0);
}

} // namespace nulva
