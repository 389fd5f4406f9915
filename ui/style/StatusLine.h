#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Date.h"
#include "posture/PostureState.h"

namespace nulva {

// The one-line localised status of a posture state, shared by the status item, the home page
// and the settings window. drop is in degrees; since is when the current slouch began (the
// status item passes none for its accessibility label); pausedUntil is the pause controller's
// end, if any. A non-finite drop or since counts as absent.
std::string statusLine(PostureState state, std::optional<double> drop, std::optional<platform::Date> since,
                       platform::Date now, std::optional<platform::Date> pausedUntil);

} // namespace nulva
