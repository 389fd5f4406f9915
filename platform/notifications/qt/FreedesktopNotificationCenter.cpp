#include "platform/notifications/qt/FreedesktopNotificationCenter.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include "platform/foundation/RunLoop.h"

namespace platform {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");

} // namespace

FreedesktopNotificationCenter::FreedesktopNotificationCenter()
    : FreedesktopNotificationCenter(QDBusConnection::sessionBus())
{
}

FreedesktopNotificationCenter::FreedesktopNotificationCenter(const QDBusConnection& connection)
    : m_connection(std::make_unique<QDBusConnection>(connection))
    , m_log("studio.quorvale.Nulva", "notifications")
{
}

FreedesktopNotificationCenter::~FreedesktopNotificationCenter() = default;

void FreedesktopNotificationCenter::noteAnswer(bool answered, const std::string& reason)
{
    if (answered) {
        m_deniedLogged = false;
        return;
    }
    // Polling asks every 2 s; one line per stretch of silence is enough.
    if (!m_deniedLogged)
        m_log.notice("no notification service answers: " + reason);
    m_deniedLogged = true;
}

void FreedesktopNotificationCenter::askServer(std::function<void(bool)> done)
{
    // The answer is always given; only the note of it needs this centre.
    const Lifetime::Watch alive = m_lifetime.watch();
    if (!m_connection->isConnected()) {
        RunLoop::main().post([this, alive, done = std::move(done)] {
            if (alive)
                noteAnswer(false, "no session bus");
            done(false);
        });
        return;
    }
    QDBusMessage message =
        QDBusMessage::createMethodCall(service, path, service, QStringLiteral("GetServerInformation"));
    const QDBusPendingCall call = m_connection->asyncCall(message, answerTimeoutMs);
    auto* watcher = new QDBusPendingCallWatcher(call);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [this, alive, done = std::move(done)](QDBusPendingCallWatcher* finished) {
                         finished->deleteLater();
                         const QDBusMessage reply = finished->reply();
                         bool answered = false;
                         std::string reason;
                         if (reply.type() != QDBusMessage::ReplyMessage)
                             reason = reply.errorName().toStdString();
                         else if (reply.signature() != QLatin1String("ssss"))
                             reason = "unexpected answer (" + reply.signature().toStdString() + ")";
                         else
                             answered = true;
                         if (alive)
                             noteAnswer(answered, reason);
                         done(answered);
                     });
}

void FreedesktopNotificationCenter::getAuthorizationStatus(StatusHandler handler)
{
    askServer([handler = std::move(handler)](bool answered) {
        handler(answered ? NotificationAuthorizationStatus::authorized : NotificationAuthorizationStatus::denied);
    });
}

void FreedesktopNotificationCenter::requestAuthorization(unsigned, RequestHandler handler)
{
    askServer([handler = std::move(handler)](bool answered) { handler(answered, std::nullopt); });
}

void FreedesktopNotificationCenter::removeAllPendingNotificationRequests()
{
}

void FreedesktopNotificationCenter::getPendingNotificationRequests(PendingHandler handler)
{
    RunLoop::main().post([handler = std::move(handler)] { handler({}); });
}

} // namespace platform
