#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QObject>

#include "platform/foundation/Lifetime.h"
#include "platform/foundation/Log.h"
#include "platform/notifications/UserNotificationCenter.h"

class QDBusConnection;
class QDBusMessage;

namespace platform {

// The desktop's notification service: org.freedesktop.Notifications on the session bus.
// freedesktop has no permission model: the service is authorized when it answers
// GetServerInformation (asked asynchronously, within 2 s, and allowed to start the server),
// and denied when it answers late, with the wrong types, with an error or not at all.
// Requests answer the same and show no prompt. Nothing is scheduled for later delivery, so
// nothing is ever pending.
//
// A request becomes a Notify call that replaces the notification last shown under the same
// identifier; the category's buttons go with it only where the server lists "actions". The
// server's ActionInvoked, ActivationToken and NotificationClosed signals, from the current
// owner of the name and for notifications of this run, become responses; others are
// ignored. Ids do not survive a restart, so notifications of an earlier run stay. Lives on
// the Qt main thread; answers there.
class FreedesktopNotificationCenter final : public QObject, public UserNotificationCenter {
    Q_OBJECT

public:
    static constexpr int answerTimeoutMs = 2000;
    static constexpr const char* applicationName = "Nulva";
    static constexpr const char* desktopEntry = "studio.quorvale.Nulva";
    static constexpr const char* standardSoundName = "message-new-instant";
    // The application's icon in the hicolor theme: what app_icon names wherever a data folder's
    // theme holds it.
    static constexpr const char* iconName = "studio.quorvale.Nulva";

    // On the session bus.
    FreedesktopNotificationCenter();
    explicit FreedesktopNotificationCenter(const QDBusConnection& connection);
    ~FreedesktopNotificationCenter() override;

    void getAuthorizationStatus(StatusHandler handler) override;
    void requestAuthorization(unsigned options, RequestHandler handler) override;
    void removeAllPendingNotificationRequests() override;
    // An empty list, on the next run-loop turn.
    void getPendingNotificationRequests(PendingHandler handler) override;

    void setDelegate(UserNotificationCenterDelegate* delegate) override;
    void setNotificationCategories(std::vector<NotificationCategory> categories) override;
    // Asks for the server's capabilities, then sends Notify; the completion carries the error
    // text of either.
    void add(NotificationRequest request, AddHandler completion) override;
    // CloseNotification for each one shown; one whose Notify is still unanswered is closed
    // when its id arrives.
    void removeDeliveredNotifications(const std::vector<std::string>& identifiers) override;
    // Nothing waits for later delivery; a request still on its way is withdrawn as above.
    void removePendingNotificationRequests(const std::vector<std::string>& identifiers) override;

    // The file:// URI that Notify gives as app_icon when no data folder's hicolor theme holds
    // iconName (a program run from its build folder, say).
    void setApplicationIcon(std::string file) { m_iconFile = std::move(file); }
    // What the next Notify gives as app_icon.
    std::string applicationIcon() const;

    // The server's id of the notification shown under identifier; 0 when none.
    std::uint32_t shownId(const std::string& identifier) const;

private Q_SLOTS:
    void handleSignal(const QDBusMessage& message);
    void serverChanged();

private:
    struct Shown {
        std::uint32_t id = 0;
        std::string category;
    };

    void askServer(std::function<void(bool answered)> done);
    void noteAnswer(bool answered, const std::string& reason);
    void notify(NotificationRequest request, const std::vector<std::string>& capabilities, std::uint64_t epoch,
                AddHandler completion);
    void close(std::uint32_t id);
    void withdraw(const std::vector<std::string>& identifiers);
    const NotificationCategory* category(const std::string& identifier) const;
    std::map<std::string, Shown>::iterator findShown(std::uint32_t id);

    std::unique_ptr<QDBusConnection> m_connection;
    Logger m_log;
    std::string m_iconFile;
    bool m_deniedLogged = false;
    UserNotificationCenterDelegate* m_delegate = nullptr;
    std::vector<NotificationCategory> m_categories;
    // Request identifier → what the server shows for it.
    std::map<std::string, Shown> m_shown;
    // Request identifier → withdrawals so far; a Notify answered after one is closed at once.
    std::map<std::string, std::uint64_t> m_withdrawals;
    // Server id → the token the server sent for activating this application.
    std::map<std::uint32_t, std::string> m_activationTokens;
    Lifetime m_lifetime;
};

} // namespace platform
