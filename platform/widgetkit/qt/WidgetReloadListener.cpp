/*
 * Subscribes to the reload signal through the generated D-Bus proxy and passes its kind to
 * onReload; with no bus connection it stays idle and isListening() is false.
 */
#include "platform/widgetkit/qt/WidgetReloadListener.h"

#include "WidgetReloadInterface.h"
#include "platform/widgetkit/qt/WidgetReloadSender.h"

namespace platform {

WidgetReloadListener::WidgetReloadListener(QDBusConnection bus, QObject* parent)
    : QObject(parent)
{
    if (!bus.isConnected())
        return;
    // No service name: the signal counts from whoever sends it.
    m_interface = std::make_unique<StudioQuorvaleNulvaWidgetInterface>(
        QString(), QString::fromLatin1(WidgetReloadSender::objectPath), bus);
    m_listening = connect(m_interface.get(), &StudioQuorvaleNulvaWidgetInterface::ReloadTimelines, this,
                          [this](const QString& kind) {
                              // Looked up at each signal, so onReload may be set or emptied after
                              // construction.
                              if (onReload)
                                  onReload(kind.toStdString());
                          });
}

WidgetReloadListener::~WidgetReloadListener() = default;

} // namespace platform
