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

// The action of a click on the notification itself.
inline constexpr const char* defaultNotificationActionIdentifier = "default";

// A button of a notification.
struct NotificationAction {
    std::string identifier;
    std::string title;
    // Choosing it brings the application forward.
    bool foreground = false;

    bool operator==(const NotificationAction&) const = default;
};

// The buttons a kind of notification offers, by its identifier.
struct NotificationCategory {
    std::string identifier;
    std::vector<NotificationAction> actions;
    // What a click on the notification itself does, in words, for desktops that list the
    // click beside the buttons (in a menu of the notification's actions, say).
    std::string defaultActionTitle;

    bool operator==(const NotificationCategory&) const = default;
};

enum class NotificationSound {
    none,
    standard,
};

struct NotificationContent {
    std::string title;
    std::string body;
    std::string categoryIdentifier;
    NotificationSound sound = NotificationSound::none;

    bool operator==(const NotificationContent&) const = default;
};

// A notification to show at once. A request with the identifier of one still shown
// replaces it.
struct NotificationRequest {
    std::string identifier;
    NotificationContent content;

    bool operator==(const NotificationRequest&) const = default;
};

// The user's answer to a notification of this run.
struct NotificationResponse {
    std::string requestIdentifier;
    std::string categoryIdentifier;
    // One of the category's actions, or defaultNotificationActionIdentifier.
    std::string actionIdentifier;

    bool operator==(const NotificationResponse&) const = default;
};

// Receives the responses; set on the centre, which does not own it.
class UserNotificationCenterDelegate {
public:
    virtual ~UserNotificationCenterDelegate() = default;
    // On the main run loop. completion must be called exactly once, when the response has
    // been handled.
    virtual void didReceive(const NotificationResponse& response, std::function<void()> completion) = 0;
};

// The user-notification service of the desktop. Answers may arrive on any thread and
// later; callers hop to the main run loop themselves, except where a call says otherwise.
class UserNotificationCenter {
public:
    using StatusHandler = std::function<void(NotificationAuthorizationStatus)>;
    // granted, and an error text when the request failed.
    using RequestHandler = std::function<void(bool, std::optional<std::string>)>;
    using PendingHandler = std::function<void(std::vector<std::string>)>;
    // Nothing on success, else why the request was refused.
    using AddHandler = std::function<void(std::optional<std::string> error)>;

    virtual ~UserNotificationCenter() = default;

    // The installed centre, or one for a desktop without a notification service (denied,
    // nothing pending, every request refused; answers on the next run-loop turn).
    static UserNotificationCenter& current();
    static UserNotificationCenter* setCurrent(UserNotificationCenter* center);

    virtual void getAuthorizationStatus(StatusHandler handler) = 0;
    virtual void requestAuthorization(unsigned options, RequestHandler handler) = 0;
    // Withdraws every request still waiting to be delivered.
    virtual void removeAllPendingNotificationRequests() = 0;
    // The identifiers of the requests still waiting.
    virtual void getPendingNotificationRequests(PendingHandler handler) = 0;

    // Null: responses go nowhere. Main thread.
    virtual void setDelegate(UserNotificationCenterDelegate* delegate) = 0;
    // Replaces the registered categories. Main thread.
    virtual void setNotificationCategories(std::vector<NotificationCategory> categories) = 0;
    // Shows request; completion runs once, on the main run loop, never inside the call.
    virtual void add(NotificationRequest request, AddHandler completion) = 0;
    // Takes away the shown notifications of these identifiers, also one still on its way.
    virtual void removeDeliveredNotifications(const std::vector<std::string>& identifiers) = 0;
    virtual void removePendingNotificationRequests(const std::vector<std::string>& identifiers) = 0;
};

} // namespace platform
