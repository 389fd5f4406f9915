/*
 * Sends the open request to the running application over the session bus and reads the reply in a
 * callback. Without a bus connection, or when the reply says that nobody owns the name, the
 * request goes to the desktop instead.
 */
#include "widget/views/WidgetOpener.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QUrl>

#include "platform/appkit/qt/NulvaBus.h"
#include "platform/foundation/Log.h"

namespace nulva {

namespace {

const platform::Logger& openerLogger()
{
    static const platform::Logger log("studio.quorvale.Nulva", "widget");
    return log;
}

constexpr int callTimeoutMs = 5000;

} // namespace

WidgetOpener::WidgetOpener(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_application(std::make_unique<platform::NulvaBus::ApplicationProxy>(
          QString::fromLatin1(platform::NulvaBus::serviceName), QString::fromLatin1(platform::NulvaBus::objectPath),
          bus))
{
    // A call that runs out of time comes back as an error too, but not as one of the two that lead
    // to the desktop, so it is only logged.
    m_application->setTimeout(callTimeoutMs);
    openWithDesktop = [](const char* target) { return QDesktopServices::openUrl(QUrl(QString::fromLatin1(target))); };
}

// Defined here because the header only declares the proxy class, and unique_ptr needs the whole
// type to delete it.
WidgetOpener::~WidgetOpener() = default;

void WidgetOpener::open()
{
    if (!m_application->connection().isConnected()) {
        handToDesktop();
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(m_application->OpenURL(QString::fromLatin1(url)), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<> reply = *finished;
        if (!reply.isError()) {
            openerLogger().info("nulva://open handed to the running Nulva");
            return;
        }
        // Only these two errors mean that the name has no owner. After another one a Nulva may
        // well be running, so the desktop is not asked to start one.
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
    // Calling an empty std::function throws, so an unset opener counts as a desktop without a
    // handler.
    if (openWithDesktop && openWithDesktop(url))
        openerLogger().info("no running Nulva: nulva://open handed to the desktop");
    else
        openerLogger().error("no running Nulva and no handler for nulva://open");
}

} // namespace nulva
