#pragma once

#include "nudges/NotificationRemoval.h"

namespace nulva {

// Until the break notifier and the weekly digest land nothing posts a notification, so
// there is nothing of ours to remove.
class NotificationRemovalStandIn final : public NotificationRemoval {
public:
    void removeDelivered(const std::vector<std::string>&) override {}
    void removePending(const std::vector<std::string>&) override {}
};

} // namespace nulva
