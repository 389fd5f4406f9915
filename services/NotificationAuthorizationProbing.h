#pragma once

#include <functional>

#include "platform/notifications/UserNotificationCenter.h"

namespace ravozozerir {

// The platform side of the notification authorization centre. Replies may come at once,
// later, never, or on another thread.
class NotificationAuthorizationProbing {
public:
    using StatusReply = std::function<void(platform::NotificationAuthorizationStatus)>;
    using GrantReply = std::function<void(bool)>;

    virtual ~NotificationAuthorizationProbing() = default;
    virtual void authorizationStatus(StatusReply reply) = 0;
    // Never fails: a platform error answers false.
    virtual void requestAuthorization(unsigned options, GrantReply reply) = 0;
};

// Over the desktop's notification service; replies on the main run loop.
class SystemNotificationAuthorizationProbe final : public NotificationAuthorizationProbing {
public:
    // Over platform::UserNotificationCenter::current().
    SystemNotificationAuthorizationProbe();
    explicit SystemNotificationAuthorizationProbe(platform::UserNotificationCenter& center);

    void authorizationStatus(StatusReply reply) override;
    void requestAuthorization(unsigned options, GrantReply reply) override;

private:
    platform::UserNotificationCenter& m_center;
};

} // namespace ravozozerir
