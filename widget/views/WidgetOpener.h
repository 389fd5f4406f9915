#pragma once

#include <functional>
#include <memory>

#include <QDBusConnection>
#include <QObject>

class StudioQuorvaleNulvaApplicationInterface;

namespace nulva {

// What a click on the widget does: hands "nulva://open" to the running Nulva (OpenURL of
// studio.quorvale.Nulva.Application on the session bus), which opens its popover; when no
// Nulva owns the name, to the desktop, whose handler of the nulva scheme starts one. Every
// outcome is logged; none blocks.
class WidgetOpener final : public QObject {
    Q_OBJECT

public:
    static constexpr const char* url = "nulva://open";

    explicit WidgetOpener(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    ~WidgetOpener() override;

    void open();

    // The desktop's opener; QDesktopServices unless a test replaces it.
    std::function<bool(const char* url)> openWithDesktop;

private:
    void handToDesktop();

    // The running Nulva's application interface.
    std::unique_ptr<StudioQuorvaleNulvaApplicationInterface> m_application;
};

} // namespace nulva
