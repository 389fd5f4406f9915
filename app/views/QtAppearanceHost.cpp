/*
 * Gives top-level windows a light or dark palette built from the theme's colour roles and marks
 * each with the look it got, so that repeated calls cost little. applyToWindows and the focus
 * observer both end in applyTo, which settles the mode to dark or light, compares it with the mark
 * and sets the palette only on a difference. Changes of the desktop's scheme go to the callback
 * passed to installObservers; nothing here repaints windows on its own when they arrive.
 */
#include "app/views/QtAppearanceHost.h"

#include <QApplication>
#include <QColor>
#include <QWidget>
#include <QWindow>

#include "platform/portal/qt/PortalSettings.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemedToolTips.h"

namespace nulva {

namespace {

// The theme reads the same mark to resolve its colours per window.
constexpr const char* appliedProperty = Theme::darkAppearanceProperty;

bool isDark(AppearanceMode mode)
{
    switch (mode) {
    case AppearanceMode::light:
        return false;
    case AppearanceMode::dark:
        return true;
    case AppearanceMode::automatic:
        break;
    }
    // Reached for automatic only; the desktop's scheme is asked anew on each call, so the same
    // mode can give another answer later.
    return systemAppearanceIsDark();
}

// The window palette from the theme's roles, for widgets that draw with the standard palette.
QPalette makePalette(bool dark)
{
    const QColor window = Theme::color(ThemeColor::background, dark);
    const QColor raised = Theme::color(ThemeColor::surface, dark);
    const QColor text = Theme::color(ThemeColor::primaryText, dark);
    const QColor secondary = Theme::color(ThemeColor::secondaryText, dark);
    const QColor tertiary = Theme::color(ThemeColor::tertiaryText, dark);
    const QColor hairline = Theme::color(ThemeColor::hairline, dark);
    const QColor accent = Theme::color(ThemeColor::green, dark);
    const QColor onAccent = Theme::color(ThemeColor::onGreen, dark);

    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::Base, window);
    palette.setColor(QPalette::AlternateBase, raised);
    palette.setColor(QPalette::Button, raised);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::ToolTipBase, raised);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, tertiary);
    palette.setColor(QPalette::Mid, hairline);
    palette.setColor(QPalette::Midlight, hairline);
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, onAccent);
    palette.setColor(QPalette::Link, accent);
    // setColor without a group writes all colour groups, so the disabled colours must come after
    // the general ones or they would be overwritten.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, secondary);
    palette.setColor(QPalette::Disabled, QPalette::Text, secondary);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, secondary);
    return palette;
}

} // namespace

QtAppearanceHost::QtAppearanceHost(platform::PortalSettings* portal)
    : m_portal(portal)
{
    ThemedToolTips::install();
}

QtAppearanceHost::~QtAppearanceHost()
{
    // The connection's context is qApp, not this host, so it would outlive the host if not cut
    // here. Disconnecting a connection that was never made does nothing.
    QObject::disconnect(m_focusConnection);
    // The portal is not owned and must still exist at this point; clearing the callback keeps it
    // from calling into whatever themeChanged captured.
    if (m_portal)
        m_portal->onColorSchemeChanged = nullptr;
}

QPalette QtAppearanceHost::lightPalette()
{
    return makePalette(false);
}

QPalette QtAppearanceHost::darkPalette()
{
    return makePalette(true);
}

bool QtAppearanceHost::isStatusBarWindow(const QWidget* window)
{
    // The match is case-sensitive and covers the whole class name, namespace included; a null
    // window gives false.
    return window && QString::fromLatin1(window->metaObject()->className()).contains(QLatin1String("StatusBar"));
}

void QtAppearanceHost::applyTo(QWidget* window, AppearanceMode mode)
{
    if (!window || isStatusBarWindow(window))
        return;
    const bool dark = isDark(mode);
    const QVariant applied = window->property(appliedProperty);
    // An unmarked window has an invalid property, and toBool on it gives false. Without the
    // isValid test a new window in light mode would compare false == false and never get its light
    // palette.
    if (applied.isValid() && applied.toBool() == dark)
        return;
    // The mark goes first because setPalette sends change events at once, and handlers that ask
    // the theme for colours must already find the new look.
    window->setProperty(appliedProperty, dark);
    window->setPalette(dark ? darkPalette() : lightPalette());
}

void QtAppearanceHost::applyToWindows(AppearanceMode mode)
{
    for (QWidget* window : QApplication::topLevelWidgets())
        applyTo(window, mode);
}

void QtAppearanceHost::installObservers(std::function<void(bool dark)> themeChanged)
{
    m_focusConnection = QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [](QWindow* focused) {
        if (!focused)
            return;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            // windowHandle is null until the widget has a native window; focused is not null here,
            // so such widgets never match.
            if (window->windowHandle() == focused)
                applyTo(window, appliedAppearanceMode());
        }
    });
    if (m_portal) {
        // Set before watch so that a change reported as soon as watching starts finds its
        // callback.
        m_portal->onColorSchemeChanged = std::move(themeChanged);
        m_portal->watch();
    }
}

} // namespace nulva
