/*
 * Gives a posture state its log name and narrows it to a TrackedState. isTracking() asks
 * trackedState(), so both answers come from the same switch and cannot disagree.
 */
#include "posture/PostureState.h"

namespace nulva {

std::string_view toString(PostureState state)
{
    switch (state) {
    case PostureState::needsPermission:
        return "needsPermission";
    case PostureState::notConnected:
        return "notConnected";
    case PostureState::unsupportedHeadphones:
        return "unsupportedHeadphones";
    case PostureState::learning:
        return "learning";
    case PostureState::away:
        return "away";
    case PostureState::paused:
        return "paused";
    case PostureState::upright:
        return "upright";
    case PostureState::drifting:
        return "drifting";
    case PostureState::slouching:
        return "slouching";
    case PostureState::exercising:
        return "exercising";
    }
    // Reached only by a value outside the ten cases. The switch has no default, so a compiler can
    // warn when a new case has no name.
    return "notConnected";
}

bool isTracking(PostureState state)
{
    return trackedState(state).has_value();
}

std::optional<TrackedState> trackedState(PostureState state)
{
    switch (state) {
    case PostureState::upright:
        return TrackedState::upright;
    case PostureState::drifting:
        return TrackedState::drifting;
    case PostureState::slouching:
        return TrackedState::slouching;
    // A state added to the enum counts as not tracked until it gets a case above.
    default:
        return std::nullopt;
    }
}

} // namespace nulva
