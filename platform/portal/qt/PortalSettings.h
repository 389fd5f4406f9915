#pragma once

#include <functional>
#include <optional>

#include <QDBusConnection>
#include <QObject>

class QDBusVariant;
class QString;

namespace platform {

// The desktop's settings portal (org.freedesktop.portal.Settings on the session bus): the
// colour scheme ("org.freedesktop.appearance" "color-scheme": 1 prefers dark), the
// animations switch ("org.gnome.desktop.interface" "enable-animations": false means reduce
// motion) and high contrast ("org.gnome.desktop.a11y.interface" "high-contrast"), read once
// and followed through SettingChanged. Without a portal the scheme reads light, animations
// on and contrast normal. Main thread only.
class PortalSettings final : public QObject {
    Q_OBJECT

public:
    static constexpr int readTimeoutMs = 2000;

    explicit PortalSettings(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    ~PortalSettings() override;

    bool readPrefersDark();
    // nullopt when the portal does not say.
    std::optional<bool> readReduceMotion();
    std::optional<bool> readHighContrast();
    // Starts following SettingChanged (once).
    void watch();

    std::function<void(bool dark)> onColorSchemeChanged;
    std::function<void(bool reduceMotion)> onReduceMotionChanged;
    std::function<void(bool highContrast)> onHighContrastChanged;

    // The unsigned colour-scheme value as dark or not: 1 only.
    static bool prefersDark(unsigned scheme);

private Q_SLOTS:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    std::optional<QVariant> read(const char* group, const char* key);

    QDBusConnection m_bus;
    bool m_watching = false;
};

} // namespace platform
