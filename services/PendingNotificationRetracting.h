#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {
class UserNotificationCenter;
}

namespace ravozozerir {

// The notification service as PendingNotifications needs it.
class PendingNotificationRetracting {
public:
    using PendingHandler = std::function<void(std::vector<std::string>)>;

    virtual ~PendingNotificationRetracting() = default;
    virtual void removeAllPendingNotificationRequests() = 0;
    // Calls handler later, on any thread, with the pending requests.
    virtual void getPendingNotificationRequests(PendingHandler handler) = 0;
};

// A platform notification centre in that role.
class UserNotificationCenterRetractor final : public PendingNotificationRetracting {
public:
    explicit UserNotificationCenterRetractor(platform::UserNotificationCenter& center);
    void removeAllPendingNotificationRequests() override;
    void getPendingNotificationRequests(PendingHandler handler) override;

private:
    platform::UserNotificationCenter& m_center;
};

} // namespace ravozozerir
