#pragma once

#include "platform/notifications/UserNotificationCenter.h"

namespace ravozozerir {

// What the notification permission card shows.
enum class NotificationDisplayState {
    granted,
    denied,
    requesting,
    idle,
};

// The platform's answer wins over the card's flags.
NotificationDisplayState resolveNotificationDisplayState(platform::NotificationAuthorizationStatus status,
                                                         bool isRequesting, bool hasRequested);

} // namespace ravozozerir
