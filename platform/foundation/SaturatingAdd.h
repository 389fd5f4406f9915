#pragma once

#include <cstdint>
#include <limits>

namespace platform {

// a + b, held at the int64 limits instead of overflowing: counts read from files may hold
// any 64-bit value, and a sum of them must stay a count.
inline std::int64_t saturatingAdd(std::int64_t a, std::int64_t b)
{
    std::int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

} // namespace platform
