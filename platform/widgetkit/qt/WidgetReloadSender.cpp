/*
 * Exports the object on the bus lazily: send first calls ensureExported, then emits the signal
 * that the adaptor relays. A failed attempt is tried again at the next send, but m_reported lets
 * only one failure be logged.
 */
#include "platform/widgetkit/qt/WidgetReloadSender.h"

#include "WidgetReloadAdaptor.h"
#include "platform/foundation/Log.h"

namespace platform {

namespace {

const Logger& logger()
{
    static const Logger log("studio.quorvale.Nulva", "widget");
    return log;
}

} // namespace

WidgetReloadSender::WidgetReloadSender(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
    // Owned by this object as its QObject child; registerObject with ExportAdaptors finds it
    // there.
    new WidgetAdaptor(this);
}

WidgetReloadSender::~WidgetReloadSender()
{
    if (m_exported)
        m_bus.unregisterObject(QString::fromLatin1(objectPath));
}

bool WidgetReloadSender::ensureExported()
{
    if (m_exported)
        return true;
    if (!m_bus.isConnected()) {
        if (!m_reported)
            logger().notice("no session bus: the desktop widget is not asked to reload");
        m_reported = true;
        return false;
    }
    m_exported = m_bus.registerObject(QString::fromLatin1(objectPath), this, QDBusConnection::ExportAdaptors);
    if (!m_exported && !m_reported) {
        logger().error("cannot export the widget reload signal on the session bus");
        m_reported = true;
    }
    return m_exported;
}

bool WidgetReloadSender::send(const std::string& kind)
{
    if (!ensureExported())
        return false;
    Q_EMIT ReloadTimelines(QString::fromStdString(kind));
    // Means the signal was emitted, not that any widget heard it.
    return true;
}

} // namespace platform
