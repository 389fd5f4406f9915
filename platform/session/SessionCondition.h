#pragma once

#include "platform/session/SessionMonitor.h"

namespace platform {

// A condition of the session that a backend learns; each pair of SessionEvents reports one.
enum class SessionCondition {
    asleep,
    locked,
    inactive,
    screenSaverActive,
    displaysAsleep,
};

inline constexpr int sessionConditionCount = 5;

// The event that reports condition taking value.
SessionEvent sessionEventFor(SessionCondition condition, bool value);
// The condition and value an event reports.
SessionCondition sessionConditionOf(SessionEvent event);
bool sessionConditionValueOf(SessionEvent event);

} // namespace platform
