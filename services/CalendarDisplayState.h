#pragma once

#include "services/CalendarAuthorizationProbing.h"

namespace ravozozerir {

// What a calendar permission card shows.
enum class CalendarDisplayState {
    granted,
    limited,
    denied,
    restricted,
    requesting,
    idle,
};

CalendarDisplayState resolveCalendarDisplayState(CalendarAuthorizationStatus status, bool isRequesting,
                                                 bool hasRequested);

} // namespace ravozozerir
