/*
 * Decides which start of the program owns the bus name and passes a later start's work to the
 * owner. claim exports the service object, asks the bus for the name and reports a Role through
 * settled once the event loop runs, never from inside claim itself. A start told it is secondary
 * then calls forward, which unlike claim blocks until the primary has answered or the call has
 * failed.
 */
#include "app/views/SingleInstance.h"

#include <utility>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QTimer>

#include "app/AppLog.h"
#include "app/views/BusService.h"

namespace nulva {

namespace {

// Applies to each call, so three URLs to a primary that does not answer can take about 15 seconds.
constexpr int forwardTimeoutMs = 5000;
// RequestName's flag and answers, as the bus defines them.
constexpr uint requestNameDoNotQueue = 4;
constexpr uint requestNamePrimaryOwner = 1;
constexpr uint requestNameAlreadyOwner = 4;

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

void SingleInstance::claim(QObject* service, std::function<void(Role)> settled)
{
    const QString path = QString::fromLatin1(BusService::objectPath);
    // Moves settled out, so it can be used once; each caller returns right after it. The zero
    // timer puts the call on the loop's next turn, as with an answer from the bus.
    const auto settleLater = [&settled](Role role) {
        QTimer::singleShot(0, QCoreApplication::instance(), [settled = std::move(settled), role] { settled(role); });
    };
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        appLogger().notice("no session bus: running alone, without URL and intent hand-off");
        settleLater(Role::alone);
        return;
    }
    // Exported before the name is requested: once the name is owned, calls can arrive and must
    // find the object.
    if (!bus.registerObject(path, service, QDBusConnection::ExportAdaptors)) {
        appLogger().error("cannot export the program on the session bus: running alone");
        settleLater(Role::alone);
        return;
    }
    // The bus answers while the loop runs; nothing waits for it.
    QDBusMessage request =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("RequestName"));
    // The flag must travel as an unsigned 32-bit integer to match the method's signature. With it,
    // the bus refuses a taken name at once instead of placing this start in the queue.
    request << QString::fromLatin1(BusService::serviceName) << uint(requestNameDoNotQueue);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(request));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [path, settled = std::move(settled)](QDBusPendingCallWatcher* call) {
                         // The watcher has no parent, so it must delete itself; deleteLater leaves
                         // it valid until this handler has returned.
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
    // A start at login carries no wish of the user, so the primary is not asked to reopen, and
    // this counts as success.
    if (launchedAtLogin)
        return true;
    platform::NulvaBus::ApplicationProxy application(QString::fromLatin1(platform::NulvaBus::serviceName),
                                                     QString::fromLatin1(platform::NulvaBus::objectPath),
                                                     QDBusConnection::sessionBus());
    application.setTimeout(forwardTimeoutMs);
    if (urls.empty())
        return delivered(application.Reopen());
    bool all = true;
    // The call stands left of && so that every URL is sent even after a failure: if the first of
    // two fails, the second still goes out and the result is false.
    for (const std::string& url : urls)
        all = delivered(application.OpenURL(QString::fromStdString(url))) && all;
    return all;
}

} // namespace nulva
