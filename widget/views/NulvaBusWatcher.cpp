/*
 * Learns in two ways whether the bus name has an owner: from a watcher for changes of owner and
 * from one asynchronous question. Both end in tell, which keeps the state and calls onChanged.
 */
#include "widget/views/NulvaBusWatcher.h"

#include <utility>

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

#include "platform/foundation/Log.h"

namespace nulva {

namespace {

constexpr int nameQueryTimeoutMs = 5000;

const platform::Logger& busWatcherLogger()
{
    static const platform::Logger log("studio.quorvale.Nulva", "widget");
    return log;
}

} // namespace

NulvaBusWatcher::NulvaBusWatcher(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
}

void NulvaBusWatcher::start()
{
    using Writer = NulvaWidgetProvider::Writer;
    // No watcher is set up on this path, so the state stays unknown unless start is called again.
    if (!m_bus.isConnected()) {
        tell(Writer::unknown);
        return;
    }
    // Watching first, so that no change between the question and its answer is missed.
    auto* watcher = new QDBusServiceWatcher(QString::fromLatin1(busName), m_bus,
                                            QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                m_ownerChangeSeen = true;
                // An empty new owner means the name was given up; a handover from one owner to
                // another reports running again.
                tell(newOwner.isEmpty() ? Writer::gone : Writer::running);
            });

    // The question goes to the bus daemon and not to Nulva, so asking does not start it.
    QDBusMessage query = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    query << QString::fromLatin1(busName);
    auto* pending = new QDBusPendingCallWatcher(m_bus.asyncCall(query, nameQueryTimeoutMs), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        // Deleted later, from the event loop, because the object is still emitting this signal.
        finished->deleteLater();
        if (m_ownerChangeSeen)
            return;
        const QDBusPendingReply<bool> reply = *finished;
        if (reply.isError()) {
            busWatcherLogger().notice("cannot tell whether Nulva runs: " + reply.error().name().toStdString());
            tell(Writer::unknown);
            return;
        }
        tell(reply.value() ? Writer::running : Writer::gone);
    });
}

void NulvaBusWatcher::tell(NulvaWidgetProvider::Writer writer)
{
    // Stored before the callback, so that onChanged can read the new value through writer().
    m_writer = writer;
    if (onChanged)
        onChanged();
}

} // namespace nulva
