#pragma once

#include <string>

#include <QDBusConnection>
#include <QObject>
#include <QString>

namespace platform {

// Asks the desktop widgets of a kind to read their snapshot again: the signal ReloadTimelines
// of studio.quorvale.Nulva.Widget from /studio/quorvale/Nulva/Widget on the session bus, heard
// by every widget whoever sends it. Without a session bus nothing is sent (logged once).
// Main thread only.
class WidgetReloadSender final : public QObject {
    Q_OBJECT

public:
    static constexpr const char* objectPath = "/studio/quorvale/Nulva/Widget";
    static constexpr const char* interfaceName = "studio.quorvale.Nulva.Widget";

    explicit WidgetReloadSender(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    ~WidgetReloadSender() override;

    // False when the signal could not be sent.
    bool send(const std::string& kind);

Q_SIGNALS:
    // Relayed to the bus by the generated adaptor.
    void ReloadTimelines(const QString& kind);

private:
    bool ensureExported();

    QDBusConnection m_bus;
    bool m_exported = false;
    bool m_reported = false;
};

} // namespace platform
