#include "widget/views/WidgetOpener.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QUrl>

#include "platform/foundation/Log.h"

namespace nulva {

namespace {

const platform::Logger& openerLogger()
{
    static const platform::Logger log("studio.quorvale.Nulva", "widget");
    return log;
}

constexpr const char* serviceName = "studio.quorvale.Nulva";
constexpr const char* objectPath = "/studio/quorvale/Nulva";
constexpr const char* applicationInterface = "studio.quorvale.Nulva.Application";
constexpr int callTimeoutMs = 5000;

} // namespace

WidgetOpener::WidgetOpener(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
    openWithDesktop = [](const char* target) { return QDesktopServices::openUrl(QUrl(QString::fromLatin1(target))); };
}

void WidgetOpener::open()
{
    if (!m_bus.isConnected()) {
        handToDesktop();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(serviceName), QString::fromLatin1(objectPath),
                                                       QString::fromLatin1(applicationInterface),
                                                       QStringLiteral("OpenURL"));
    call.setAutoStartService(false);
    call << QString::fromLatin1(url);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, callTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<> reply = *finished;
        if (!reply.isError()) {
            openerLogger().info("nulva://open handed to the running Nulva");
            return;
        }
        const QString error = reply.error().name();
        if (error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
            || error == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")) {
            handToDesktop();
            return;
        }
        openerLogger().error("the running Nulva did not take nulva://open: " + error.toStdString());
    });
}

void WidgetOpener::handToDesktop()
{
    if (openWithDesktop && openWithDesktop(url))
        openerLogger().info("no running Nulva: nulva://open handed to the desktop");
    else
        openerLogger().error("no running Nulva and no handler for nulva://open");
}

} // namespace nulva
