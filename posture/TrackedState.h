#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "posture/RawValue.h"

namespace nulva {

// The state a tracked second was counted in; labels a span of the day timeline and the
// widget strip with its dominant state. Not stored in day files.
enum class TrackedState {
    upright,
    drifting,
    slouching,
};

std::string_view rawValue(TrackedState value);
template<>
std::optional<TrackedState> fromRaw<TrackedState>(std::string_view raw);
template<>
std::span<const TrackedState> allCases<TrackedState>();

} // namespace nulva
