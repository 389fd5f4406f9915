#pragma once

#include <cstdint>

namespace nulva {

// The seconds of one minute of a day, by the state they were counted in. The writer keeps
// upright + drifting + slouching at 60 or less.
struct MinuteBucket {
    std::int64_t upright = 0;
    std::int64_t drifting = 0;
    std::int64_t slouching = 0;
    // Sum of the forward drop (degrees) over the counted seconds.
    double dropSum = 0;
    // Highest neck load of the counted seconds, each rounded to three decimals.
    double peakLoad = 0;

    bool operator==(const MinuteBucket&) const = default;
};

} // namespace nulva
