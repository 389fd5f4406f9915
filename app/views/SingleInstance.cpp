#include "app/views/SingleInstance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include "app/AppLog.h"
#include "app/views/BusService.h"

namespace nulva {

namespace {

constexpr int forwardTimeoutMs = 5000;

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

SingleInstance::Role SingleInstance::claim(QObject* service)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        appLogger().notice("no session bus: running alone, without URL and intent hand-off");
        return Role::alone;
    }
    const QString path = QString::fromLatin1(BusService::objectPath);
    if (!bus.registerObject(path, service, QDBusConnection::ExportAdaptors)) {
        appLogger().error("cannot export the program on the session bus: running alone");
        return Role::alone;
    }
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
        QString::fromLatin1(BusService::serviceName), QDBusConnectionInterface::DontQueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) {
        bus.unregisterObject(path);
        appLogger().error("cannot own the program's name on the session bus: running alone");
        return Role::alone;
    }
    if (reply.value() == QDBusConnectionInterface::ServiceRegistered)
        return Role::primary;
    bus.unregisterObject(path);
    return Role::secondary;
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
