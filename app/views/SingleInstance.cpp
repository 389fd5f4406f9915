#include "app/views/SingleInstance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusPendingCall>

#include "app/AppLog.h"
#include "app/views/BusService.h"

namespace nulva {

namespace {

constexpr int forwardTimeoutMs = 5000;

// A one-shot hand-off: the later start has nothing else to do, so it waits for the answer.
bool delivered(QDBusPendingCall call)
{
    call.waitForFinished();
    if (call.isError()) {
        appLogger().error("hand-off to the running Nulva failed: " + call.error().name().toStdString());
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
    platform::NulvaBus::ApplicationProxy application(QString::fromLatin1(platform::NulvaBus::serviceName),
                                                     QString::fromLatin1(platform::NulvaBus::objectPath),
                                                     QDBusConnection::sessionBus());
    application.setTimeout(forwardTimeoutMs);
    if (urls.empty())
        return delivered(application.Reopen());
    bool all = true;
    for (const std::string& url : urls)
        all = delivered(application.OpenURL(QString::fromStdString(url))) && all;
    return all;
}

} // namespace nulva
