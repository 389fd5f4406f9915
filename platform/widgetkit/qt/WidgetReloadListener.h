#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QDBusConnection>
#include <QObject>

class StudioQuorvaleNulvaWidgetInterface;

namespace platform {

// Hears ReloadTimelines of studio.quorvale.Nulva.Widget from any sender on the session bus:
// a request to read the snapshot again, nothing more. Main thread only.
class WidgetReloadListener final : public QObject {
    Q_OBJECT

public:
    explicit WidgetReloadListener(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    ~WidgetReloadListener() override;

    // False without a session bus.
    bool isListening() const { return m_listening; }

    std::function<void(const std::string& kind)> onReload;

private:
    std::unique_ptr<StudioQuorvaleNulvaWidgetInterface> m_interface;
    bool m_listening = false;
};

} // namespace platform
