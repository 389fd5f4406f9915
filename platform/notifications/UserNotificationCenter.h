#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The platform's answer on notification permission. Values outside the cases may arrive.
enum class NotificationAuthorizationStatus {
    notDetermined = 0,
    denied = 1,
    authorized = 2,
    provisional = 3,
    ephemeral = 4,
};

// What a permission request asks for (a bit set).
namespace NotificationAuthorizationOption {
inline constexpr unsigned badge = 1u << 0;
inline constexpr unsigned sound = 1u << 1;
inline constexpr unsigned alert = 1u << 2;
} // namespace NotificationAuthorizationOption

// The user-notification service of the desktop. Answers may arrive on any thread and
// later; callers hop to the main run loop themselves.
class UserNotificationCenter {
public:
    using StatusHandler = std::function<void(NotificationAuthorizationStatus)>;
    // granted, and an error text when the request failed.
    using RequestHandler = std::function<void(bool, std::optional<std::string>)>;
    using PendingHandler = std::function<void(std::vector<std::string>)>;

    virtual ~UserNotificationCenter() = default;

    // The installed centre, or one for a desktop without a notification service (denied,
    // nothing pending; answers on the next run-loop turn).
    static UserNotificationCenter& current();
    static UserNotificationCenter* setCurrent(UserNotificationCenter* center);

    virtual void getAuthorizationStatus(StatusHandler handler) = 0;
    virtual void requestAuthorization(unsigned options, RequestHandler handler) = 0;
    // Withdraws every request still waiting to be delivered.
    virtual void removeAllPendingNotificationRequests() = 0;
    // The identifiers of the requests still waiting.
    virtual void getPendingNotificationRequests(PendingHandler handler) = 0;
};

} // namespace platform
