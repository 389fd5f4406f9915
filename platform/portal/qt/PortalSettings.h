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
// on and contrast normal. A portal may answer late or never, so a program fetches: it goes
// on with those defaults and takes each answer as a change when it comes. Main thread only.
class PortalSettings final : public QObject {
    Q_OBJECT

public:
    // How long the blocking reads wait.
    static constexpr int readTimeoutMs = 2000;
    // How long a fetch listens for its answers: nobody waits for them.
    static constexpr int fetchTimeoutMs = 25000;

    explicit PortalSettings(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    ~PortalSettings() override;

    // Blocking reads, for a one-shot program with nothing else to do.
    bool readPrefersDark();
    // nullopt when the portal does not say.
    std::optional<bool> readReduceMotion();
    std::optional<bool> readHighContrast();
    // Starts following SettingChanged (once).
    void watch();

    // Follows SettingChanged and asks for the three settings without waiting (once). An
    // answer that changes what is known below goes to its handler, as a change would; one
    // that a change overtook is dropped.
    void fetch();
    // What is known now: the last change or answer, else the defaults above.
    bool darkNow() const { return m_dark; }
    std::optional<bool> reduceMotionNow() const { return m_reduceMotion; }
    std::optional<bool> highContrastNow() const { return m_highContrast; }

    std::function<void(bool dark)> onColorSchemeChanged;
    std::function<void(bool reduceMotion)> onReduceMotionChanged;
    std::function<void(bool highContrast)> onHighContrastChanged;

    // The unsigned colour-scheme value as dark or not: 1 only.
    static bool prefersDark(unsigned scheme);

private Q_SLOTS:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    // Which settings a change has reported, so that a later answer to a fetch is stale.
    enum Changed : unsigned { schemeChanged = 1, animationsChanged = 2, contrastChanged = 4 };

    std::optional<QVariant> read(const char* group, const char* key);
    void ask(const char* group, const char* key, std::function<void(const QVariant&)> answered);
    void schemeIs(const QVariant& value);
    void animationsAre(const QVariant& value);
    void contrastIs(const QVariant& value);

    QDBusConnection m_bus;
    bool m_watching = false;
    bool m_fetched = false;
    unsigned m_changed = 0;
    bool m_dark = false;
    std::optional<bool> m_reduceMotion;
    std::optional<bool> m_highContrast;
};

} // namespace platform
