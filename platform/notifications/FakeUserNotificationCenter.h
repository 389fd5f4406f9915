#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/notifications/UserNotificationCenter.h"

namespace platform {

// A notification centre for tests: records every call as a line ("add nulva.break",
// "removeDelivered nulva.break,nulva.weekly"), answers on the next run-loop turn with a
// scripted status and add result, and plays the user's responses to the delegate.
class FakeUserNotificationCenter final : public UserNotificationCenter {
public:
    void getAuthorizationStatus(StatusHandler handler) override;
    void requestAuthorization(unsigned options, RequestHandler handler) override;
    void removeAllPendingNotificationRequests() override;
    void getPendingNotificationRequests(PendingHandler handler) override;
    void setDelegate(UserNotificationCenterDelegate* delegate) override;
    void setNotificationCategories(std::vector<NotificationCategory> categories) override;
    void add(NotificationRequest request, AddHandler completion) override;
    void removeDeliveredNotifications(const std::vector<std::string>& identifiers) override;
    void removePendingNotificationRequests(const std::vector<std::string>& identifiers) override;

    // The user answers the last request added under identifier (its category) with action.
    // False when there is no such request or no delegate; the delegate's completions are
    // counted in completions.
    bool respond(const std::string& identifier, const std::string& action);

    // Script.
    NotificationAuthorizationStatus status = NotificationAuthorizationStatus::authorized;
    // Set: every add fails with this text.
    std::optional<std::string> addError;
    // Each call's line, also handed to onCall when set.
    std::function<void(const std::string&)> onCall;

    // Observation.
    std::vector<std::string> calls;
    std::vector<NotificationRequest> added;
    std::vector<NotificationCategory> categories;
    UserNotificationCenterDelegate* delegate = nullptr;
    std::size_t statusReads = 0;
    std::size_t completions = 0;

private:
    void note(std::string line);
};

} // namespace platform
