#pragma once

#include <cstdint>
#include <optional>

namespace nulva {

// The nearest whole number, halves away from zero (12.5 → 13, -12.5 → -13, 12.49 → 12):
// every figure the interface shows rounded goes through here, so texts side by side agree.
// None for a value that is not finite; beyond the int64 range it holds at the limit.
std::optional<std::int64_t> roundHalfAway(double value);

} // namespace nulva
