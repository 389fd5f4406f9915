#pragma once

#include "nudges/NotificationRemoval.h"

namespace platform {
class UserNotificationCenter;
}

namespace nulva {

// The removals of the program's notifications, made on the desktop's notification centre.
class UserNotificationRemoval final : public NotificationRemoval {
public:
    // center outlives this.
    explicit UserNotificationRemoval(platform::UserNotificationCenter& center);
    void removeDelivered(const std::vector<std::string>& identifiers) override;
    void removePending(const std::vector<std::string>& identifiers) override;

private:
    platform::UserNotificationCenter& m_center;
};

} // namespace nulva
