/*
 * Converts tracked states to raw text and back, and lists them in declaration order.
 */
#include "posture/TrackedState.h"

#include <array>

namespace nulva {

namespace {

// The order is what allCases() promises its callers; keep it the same as in the enum.
constexpr std::array allTrackedStates{
    TrackedState::upright,
    TrackedState::drifting,
    TrackedState::slouching,
};

} // namespace

std::string_view rawValue(TrackedState value)
{
    switch (value) {
    case TrackedState::upright:
        return "upright";
    case TrackedState::drifting:
        return "drifting";
    case TrackedState::slouching:
        return "slouching";
    }
    return {};
}

template<>
std::optional<TrackedState> fromRaw<TrackedState>(std::string_view raw)
{
    for (TrackedState value : allTrackedStates) {
        // The match is exact: "Upright" or an empty string finds nothing.
        if (rawValue(value) == raw)
            return value;
    }
    return std::nullopt;
}

template<>
std::span<const TrackedState> allCases<TrackedState>()
{
    return allTrackedStates;
}

} // namespace nulva
