#include "platform/portal/qt/PortalSettings.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QString>

namespace platform {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
constexpr const char* appearanceGroup = "org.freedesktop.appearance";
constexpr const char* colorSchemeKey = "color-scheme";
constexpr const char* interfaceGroup = "org.gnome.desktop.interface";
constexpr const char* animationsKey = "enable-animations";
constexpr const char* accessibilityGroup = "org.gnome.desktop.a11y.interface";
constexpr const char* highContrastKey = "high-contrast";

// Read answers a variant holding the value's variant (the portal's older signature).
QVariant unwrapped(QVariant value)
{
    for (int depth = 0; depth < 4 && value.userType() == qMetaTypeId<QDBusVariant>(); ++depth)
        value = value.value<QDBusVariant>().variant();
    return value;
}

std::optional<unsigned> asUnsigned(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::UInt:
    case QMetaType::Int:
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::Short:
    case QMetaType::ULongLong:
    case QMetaType::LongLong: {
        bool ok = false;
        const auto number = value.toULongLong(&ok);
        if (ok && number <= 0xffffffffULL)
            return static_cast<unsigned>(number);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

} // namespace

PortalSettings::PortalSettings(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
}

PortalSettings::~PortalSettings() = default;

bool PortalSettings::prefersDark(unsigned scheme)
{
    return scheme == 1;
}

std::optional<QVariant> PortalSettings::read(const char* group, const char* key)
{
    if (!m_bus.isConnected())
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface,
                                                       QStringLiteral("Read"));
    call << QString::fromLatin1(group) << QString::fromLatin1(key);
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, readTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return unwrapped(reply.arguments().first());
}

bool PortalSettings::readPrefersDark()
{
    const auto value = read(appearanceGroup, colorSchemeKey);
    if (!value)
        return false;
    const auto scheme = asUnsigned(*value);
    return scheme && prefersDark(*scheme);
}

std::optional<bool> PortalSettings::readReduceMotion()
{
    const auto value = read(interfaceGroup, animationsKey);
    if (!value || value->userType() != QMetaType::Bool)
        return std::nullopt;
    return !value->toBool();
}

std::optional<bool> PortalSettings::readHighContrast()
{
    const auto value = read(accessibilityGroup, highContrastKey);
    if (!value || value->userType() != QMetaType::Bool)
        return std::nullopt;
    return value->toBool();
}

void PortalSettings::watch()
{
    if (m_watching || !m_bus.isConnected())
        return;
    m_watching = m_bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                               SLOT(settingChanged(QString, QString, QDBusVariant)));
}

void PortalSettings::settingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    const QVariant content = unwrapped(value.variant());
    if (group == QLatin1String(appearanceGroup) && key == QLatin1String(colorSchemeKey)) {
        const auto scheme = asUnsigned(content);
        if (onColorSchemeChanged)
            onColorSchemeChanged(scheme && prefersDark(*scheme));
    } else if (group == QLatin1String(interfaceGroup) && key == QLatin1String(animationsKey)) {
        if (content.userType() == QMetaType::Bool && onReduceMotionChanged)
            onReduceMotionChanged(!content.toBool());
    } else if (group == QLatin1String(accessibilityGroup) && key == QLatin1String(highContrastKey)) {
        if (content.userType() == QMetaType::Bool && onHighContrastChanged)
            onHighContrastChanged(content.toBool());
    }
}

} // namespace platform
