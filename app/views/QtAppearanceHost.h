#pragma once

#include <functional>

#include <QMetaObject>
#include <QPalette>

#include "app/Appearance.h"

class QWidget;
class QWindow;

namespace platform {
class PortalSettings;
}

namespace nulva {

// The appearance on Qt: a light or dark palette on each top-level window (automatic: the
// desktop's scheme), never on the tray's own windows (class names containing "StatusBar");
// a window that becomes active takes the applied look if it does not have it yet; the
// portal reports the desktop's theme changes; tooltips take the theme's look too
// (ThemedToolTips). Main thread only.
class QtAppearanceHost final : public AppearanceHost {
public:
    // portal may be null: the desktop's theme then never changes.
    explicit QtAppearanceHost(platform::PortalSettings* portal);
    ~QtAppearanceHost() override;

    QtAppearanceHost(const QtAppearanceHost&) = delete;
    QtAppearanceHost& operator=(const QtAppearanceHost&) = delete;

    void applyToWindows(AppearanceMode mode) override;
    void installObservers(std::function<void(bool dark)> themeChanged) override;

    static QPalette lightPalette();
    static QPalette darkPalette();
    static bool isStatusBarWindow(const QWidget* window);
    // Gives window the look of mode unless it already has it.
    static void applyTo(QWidget* window, AppearanceMode mode);

private:
    platform::PortalSettings* m_portal;
    QMetaObject::Connection m_focusConnection;
};

} // namespace nulva
