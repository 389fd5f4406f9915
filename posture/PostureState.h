#pragma once

#include <optional>
#include <string_view>

#include "posture/TrackedState.h"

namespace nulva {

// The one posture state the application follows. The order is also the numbering 0 ... 9.
enum class PostureState {
    needsPermission,
    notConnected,
    unsupportedHeadphones,
    learning,
    away,
    paused,
    upright,
    drifting,
    slouching,
    exercising,
};

// The case name, as logged.
std::string_view toString(PostureState state);
// upright, drifting and slouching: the head is being watched against a baseline.
bool isTracking(PostureState state);
// The tracked state of a tracking case; nothing for the others.
std::optional<TrackedState> trackedState(PostureState state);

} // namespace nulva
