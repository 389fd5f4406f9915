/*
 * Holds the process-wide notification centre and a fallback for when none is installed. current
 * returns the installed centre or the fallback, so callers need no null check. The fallback posts
 * its answers to the main run loop, so no handler runs inside the call that passed it.
 */
#include "platform/notifications/UserNotificationCenter.h"

#include <atomic>

#include "platform/foundation/RunLoop.h"

namespace platform {

namespace {

class NoNotificationService final : public UserNotificationCenter {
public:
    void getAuthorizationStatus(StatusHandler handler) override
    {
        RunLoop::main().post([handler = std::move(handler)] { handler(NotificationAuthorizationStatus::denied); });
    }
    void requestAuthorization(unsigned, RequestHandler handler) override
    {
        RunLoop::main().post([handler = std::move(handler)] { handler(false, std::nullopt); });
    }
    void removeAllPendingNotificationRequests() override {}
    void getPendingNotificationRequests(PendingHandler handler) override
    {
        RunLoop::main().post([handler = std::move(handler)] { handler({}); });
    }
    void setDelegate(UserNotificationCenterDelegate*) override {}
    void setNotificationCategories(std::vector<NotificationCategory>) override {}
    void add(NotificationRequest, AddHandler completion) override
    {
        // The completion may be empty, unlike the other handlers here, which are called untested.
        RunLoop::main().post([completion = std::move(completion)] {
            if (completion)
                completion("no notification service");
        });
    }
    void removeDeliveredNotifications(const std::vector<std::string>&) override {}
    void removePendingNotificationRequests(const std::vector<std::string>&) override {}
};

// Not owned: whoever installs a centre keeps it alive while it is installed.
std::atomic<UserNotificationCenter*> g_installed{nullptr};

} // namespace

UserNotificationCenter& UserNotificationCenter::current()
{
    if (UserNotificationCenter* center = g_installed.load())
        return *center;
    // Created at first need and never deleted, so references handed out earlier stay valid through
    // exit.
    static auto* none = new NoNotificationService;
    return *none;
}

UserNotificationCenter* UserNotificationCenter::setCurrent(UserNotificationCenter* center)
{
    // Returns the previous centre so that a caller can put it back; null brings the fallback into
    // use again.
    return g_installed.exchange(center);
}

} // namespace platform
