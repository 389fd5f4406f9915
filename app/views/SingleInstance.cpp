#include "app/views/SingleInstance.h"

#include <utility>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QTimer>

#include "app/AppLog.h"
#include "app/views/BusService.h"

namespace nulva {

namespace {

constexpr int forwardTimeoutMs = 5000;
// RequestName's flag and answers, as the bus defines them.
constexpr uint requestNameDoNotQueue = 4;
constexpr uint requestNamePrimaryOwner = 1;
constexpr uint requestNameAlreadyOwner = 4;

QDBusMessage applicationCall(const char* method)
{
    return QDBusMessage::createMethodCall(QString::fromLatin1(BusService::serviceName),
                                          QString::fromLatin1(BusService::objectPath),
                                          QString::fromLatin1(BusService::applicationInterface),
                                          QString::fromLatin1(method));
}

bool send(QDBusConnection& bus, const QDBusMessage& call)
{
    const QDBusMessage reply = bus.call(call, QDBus::Block, forwardTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        appLogger().error("hand-off to the running Nulva failed: " + reply.errorName().toStdString());
        return false;
    }
    return true;
}

} // namespace

void SingleInstance::claim(QObject* service, std::function<void(Role)> settled)
{
    const QString path = QString::fromLatin1(BusService::objectPath);
    const auto settleLater = [&settled](Role role) {
        QTimer::singleShot(0, QCoreApplication::instance(), [settled = std::move(settled), role] { settled(role); });
    };
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        appLogger().notice("no session bus: running alone, without URL and intent hand-off");
        settleLater(Role::alone);
        return;
    }
    if (!bus.registerObject(path, service, QDBusConnection::ExportAdaptors)) {
        appLogger().error("cannot export the program on the session bus: running alone");
        settleLater(Role::alone);
        return;
    }
    // The bus answers while the loop runs; nothing waits for it.
    QDBusMessage request =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("RequestName"));
    request << QString::fromLatin1(BusService::serviceName) << uint(requestNameDoNotQueue);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(request));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [path, settled = std::move(settled)](QDBusPendingCallWatcher* call) {
                         call->deleteLater();
                         const QDBusPendingReply<uint> reply = *call;
                         QDBusConnection bus = QDBusConnection::sessionBus();
                         if (reply.isError()) {
                             bus.unregisterObject(path);
                             appLogger().error("cannot own the program's name on the session bus: running alone");
                             settled(Role::alone);
                             return;
                         }
                         const uint answer = reply.value();
                         if (answer == requestNamePrimaryOwner || answer == requestNameAlreadyOwner) {
                             settled(Role::primary);
                             return;
                         }
                         bus.unregisterObject(path);
                         settled(Role::secondary);
                     });
}

bool SingleInstance::forward(const std::vector<std::string>& urls, bool launchedAtLogin)
{
    if (launchedAtLogin)
        return true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (urls.empty())
        return send(bus, applicationCall("Reopen"));
    bool delivered = true;
    for (const std::string& url : urls) {
        QDBusMessage call = applicationCall("OpenURL");
        call << QString::fromStdString(url);
        delivered = send(bus, call) && delivered;
    }
    return delivered;
}

} // namespace nulva
