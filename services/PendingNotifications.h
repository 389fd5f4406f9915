#pragma once

#include <functional>

#include "services/PendingNotificationRetracting.h"

namespace ravozozerir {

// Withdraws the notification requests still waiting, with a bounded wait: used while quitting.
namespace PendingNotifications {

// Withdraws every pending request, then calls completion exactly once on the main run loop:
// when the service has answered (plus one hop), or timeout seconds after the call, whichever
// comes first. Returns at once; completion never runs inside the call, also for a timeout
// of 0. Main thread.
void removeAllPending(PendingNotificationRetracting& retractor, double timeout, std::function<void()> completion);

} // namespace PendingNotifications

} // namespace ravozozerir
