#pragma once

#include <memory>

#include "platform/foundation/Lifetime.h"
#include "platform/foundation/Log.h"
#include "platform/notifications/UserNotificationCenter.h"

class QDBusConnection;

namespace platform {

// The desktop's notification service: org.freedesktop.Notifications on the session bus.
// freedesktop has no permission model: the service is authorized when it answers
// GetServerInformation (asked asynchronously, within 2 s, and allowed to start the server),
// and denied when it answers late, with the wrong types, with an error or not at all.
// Requests answer the same and show no prompt. Nothing is scheduled for later delivery, so
// nothing is ever pending. Lives on the Qt main thread; answers there.
class FreedesktopNotificationCenter final : public UserNotificationCenter {
public:
    static constexpr int answerTimeoutMs = 2000;

    // On the session bus.
    FreedesktopNotificationCenter();
    explicit FreedesktopNotificationCenter(const QDBusConnection& connection);
    ~FreedesktopNotificationCenter() override;

    void getAuthorizationStatus(StatusHandler handler) override;
    void requestAuthorization(unsigned options, RequestHandler handler) override;
    void removeAllPendingNotificationRequests() override;
    // An empty list, on the next run-loop turn.
    void getPendingNotificationRequests(PendingHandler handler) override;

private:
    void askServer(std::function<void(bool answered)> done);
    void noteAnswer(bool answered, const std::string& reason);

    std::unique_ptr<QDBusConnection> m_connection;
    Logger m_log;
    bool m_deniedLogged = false;
    Lifetime m_lifetime;
};

} // namespace platform
