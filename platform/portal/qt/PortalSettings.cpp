/*
 * Asks the desktop portal over D-Bus for the colour scheme, the animations switch and high
 * contrast, and keeps the last known value of each. The blocking path goes through read and hands
 * its result straight back without touching the kept values. The asynchronous path goes from fetch
 * through ask to schemeIs, animationsAre and contrastIs, while settingChanged takes the portal's
 * change signals. Both of these write the same kept values, and the bits in m_changed settle which
 * wins: once a change has been taken, a fetch answer for that setting is dropped.
 */
#include "platform/portal/qt/PortalSettings.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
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
    // Each pass takes off one layer: a uint 1 sent as a variant within a variant is bare after
    // two. The bound of four ends the loop on deeper nesting, and what is then still wrapped fails
    // the callers' type checks.
    for (int depth = 0; depth < 4 && value.userType() == qMetaTypeId<QDBusVariant>(); ++depth)
        value = value.value<QDBusVariant>().variant();
    return value;
}

// Takes a real boolean only, since QVariant's own toBool would also turn numbers and strings into
// an answer.
std::optional<bool> asBool(const QVariant& value)
{
    if (value.userType() != QMetaType::Bool)
        return std::nullopt;
    return value.toBool();
}

// Accepts integer types but neither booleans nor strings, so a true is not mistaken for 1.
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
        // A negative number wraps to a huge one here and is refused by the range check: -1 becomes
        // 0xffffffffffffffff.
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

// Gives nullopt for a missing bus, an error, a timeout and an empty reply alike, so callers cannot
// tell them apart.
std::optional<QVariant> PortalSettings::read(const char* group, const char* key)
{
    if (!m_bus.isConnected())
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface,
                                                       QStringLiteral("Read"));
    call << QString::fromLatin1(group) << QString::fromLatin1(key);
    // QDBus::Block runs no event loop while it waits, so the calling thread stands still for up to
    // readTimeoutMs.
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, readTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return unwrapped(reply.arguments().first());
}

// False covers a light scheme, an unreadable value and no answer at all.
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
    // The key says whether animations run, so the answer is turned round: false gives true.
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
    // Keeps connect's result, so a failed attempt can be made again by a later call. The slot is
    // looked up from this text at run time, so its name and argument types must match the
    // declaration of settingChanged.
    m_watching = m_bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                               SLOT(settingChanged(QString, QString, QDBusVariant)));
}

void PortalSettings::fetch()
{
    if (m_fetched)
        return;
    // Set before the bus is looked at, so a fetch made without a connection is not repeated by a
    // later call.
    m_fetched = true;
    // Comes before the questions, so that a change made while they are on their way is heard and
    // marks its bit in m_changed.
    watch();
    ask(appearanceGroup, colorSchemeKey, [this](const QVariant& value) {
        if (!(m_changed & schemeChanged))
            schemeIs(value);
    });
    ask(interfaceGroup, animationsKey, [this](const QVariant& value) {
        if (!(m_changed & animationsChanged))
            animationsAre(value);
    });
    ask(accessibilityGroup, highContrastKey, [this](const QVariant& value) {
        if (!(m_changed & contrastChanged))
            contrastIs(value);
    });
}

void PortalSettings::ask(const char* group, const char* key, std::function<void(const QVariant&)> answered)
{
    if (!m_bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface,
                                                       QStringLiteral("Read"));
    call << QString::fromLatin1(group) << QString::fromLatin1(key);
    // A child: an answer after this object has gone reaches nobody.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, fetchTimeoutMs), this);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this,
                     [answered = std::move(answered)](QDBusPendingCallWatcher* finished) {
                         // The watcher is still emitting its signal here, so it is deleted only
                         // once control is back in the event loop.
                         finished->deleteLater();
                         const QDBusMessage reply = finished->reply();
                         // An error reply, a timeout included, is dropped and leaves the known
                         // value as it was.
                         if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
                             answered(unwrapped(reply.arguments().first()));
                     });
}

void PortalSettings::schemeIs(const QVariant& value)
{
    // A value of another type counts as light, as it does in settingChanged.
    const auto scheme = asUnsigned(value);
    const bool dark = scheme && prefersDark(*scheme);
    // m_dark starts out false, so a first answer of light calls no handler.
    if (dark == m_dark)
        return;
    m_dark = dark;
    if (onColorSchemeChanged)
        onColorSchemeChanged(dark);
}

void PortalSettings::animationsAre(const QVariant& value)
{
    const auto animations = asBool(value);
    if (!animations)
        return;
    // An unknown setting counts as false for the comparison. A first answer of animations on thus
    // turns reduceMotionNow from nullopt to false without calling the handler, while animations
    // off calls it with true.
    const bool before = m_reduceMotion.value_or(false);
    m_reduceMotion = !*animations;
    if (*m_reduceMotion != before && onReduceMotionChanged)
        onReduceMotionChanged(*m_reduceMotion);
}

void PortalSettings::contrastIs(const QVariant& value)
{
    const auto high = asBool(value);
    if (!high)
        return;
    // Unknown counts as normal contrast here, so a first answer of normal is stored but not
    // reported.
    const bool before = m_highContrast.value_or(false);
    m_highContrast = *high;
    if (*high != before && onHighContrastChanged)
        onHighContrastChanged(*high);
}

// Unlike a fetch answer, a signal calls the handler even when it repeats the known value. Signals
// for other groups and keys are ignored.
void PortalSettings::settingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    const QVariant content = unwrapped(value.variant());
    if (group == QLatin1String(appearanceGroup) && key == QLatin1String(colorSchemeKey)) {
        // Marked before the value is looked at, so even an unreadable scheme, taken as light,
        // makes a pending fetch answer stale. The two switches below are marked only when they
        // hold a boolean.
        m_changed |= schemeChanged;
        const auto scheme = asUnsigned(content);
        m_dark = scheme && prefersDark(*scheme);
        if (onColorSchemeChanged)
            onColorSchemeChanged(m_dark);
    } else if (group == QLatin1String(interfaceGroup) && key == QLatin1String(animationsKey)) {
        if (const auto animations = asBool(content)) {
            m_changed |= animationsChanged;
            // Stored before the handler runs, so a handler that asks reduceMotionNow gets the new
            // value.
            m_reduceMotion = !*animations;
            if (onReduceMotionChanged)
                onReduceMotionChanged(*m_reduceMotion);
        }
    } else if (group == QLatin1String(accessibilityGroup) && key == QLatin1String(highContrastKey)) {
        if (const auto high = asBool(content)) {
            m_changed |= contrastChanged;
            m_highContrast = *high;
            if (onHighContrastChanged)
                onHighContrastChanged(*high);
        }
    }
}

} // namespace platform
