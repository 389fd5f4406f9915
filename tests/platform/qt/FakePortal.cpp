#include "tests/platform/qt/FakePortal.h"

#include <QDBusConnection>

namespace platform::test {

namespace {

const QString portalName = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString connectionName = QStringLiteral("fake-portal");

} // namespace

// A group and key it does not know are answered with an empty string instead of a D-Bus error, and
// still count as a read.
QDBusVariant FakePortal::Read(const QString& group, const QString& key)
{
    ++reads;
    QVariant value;
    if (group == QLatin1String("org.freedesktop.appearance") && key == QLatin1String("color-scheme"))
        value = QVariant::fromValue(colorScheme.load());
    else if (group == QLatin1String("org.gnome.desktop.interface") && key == QLatin1String("enable-animations"))
        value = QVariant::fromValue(animations.load());
    else if (group == QLatin1String("org.gnome.desktop.a11y.interface") && key == QLatin1String("high-contrast"))
        value = QVariant::fromValue(highContrast.load());
    else
        value = QVariant::fromValue(QString());
    return QDBusVariant(QVariant::fromValue(QDBusVariant(value)));
}

void FakePortal::announceColorScheme(unsigned scheme)
{
    // Stored before the signal goes out, so a listener that reads back at once gets the new value.
    colorScheme = scheme;
    emit SettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                        QDBusVariant(QVariant::fromValue(scheme)));
}

void FakePortal::announceHighContrast(bool high)
{
    highContrast = high;
    emit SettingChanged(QStringLiteral("org.gnome.desktop.a11y.interface"), QStringLiteral("high-contrast"),
                        QDBusVariant(QVariant::fromValue(high)));
}

PortalOnBus::PortalOnBus()
{
    // Relaying SettingChanged looks its argument type up by name, which nothing else may have
    // registered yet.
    qRegisterMetaType<QDBusVariant>();
    m_thread.start();
    // An object can be moved only from the thread it lives on, so this runs here, before the first
    // call is queued to it.
    m_context.moveToThread(&m_thread);
    // Made, served and deleted on the portal's thread.
    QMetaObject::invokeMethod(
        &m_context,
        [this] {
            portal = new FakePortal;
            QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName);
            // The object is in place before the name is asked for, so whoever sees the name appear
            // can already call it. If either step fails, registered stays false.
            registered = bus.registerObject(portalPath, portal,
                                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)
                && bus.registerService(portalName);
        },
        Qt::BlockingQueuedConnection);
}

PortalOnBus::~PortalOnBus()
{
    QMetaObject::invokeMethod(
        &m_context,
        [this] {
            QDBusConnection bus(connectionName);
            bus.unregisterService(portalName);
            bus.unregisterObject(portalPath);
            QDBusConnection::disconnectFromBus(connectionName);
            delete portal;
            // Given up while its thread still runs, because afterwards no other thread could move
            // it.
            m_context.moveToThread(nullptr);
        },
        Qt::BlockingQueuedConnection);
    // The event loop must have ended before m_thread is destroyed; destroying a running QThread
    // aborts the program.
    m_thread.quit();
    m_thread.wait();
}

void PortalOnBus::announce(unsigned scheme)
{
    QMetaObject::invokeMethod(&m_context, [this, scheme] { portal->announceColorScheme(scheme); },
                              Qt::BlockingQueuedConnection);
}

void PortalOnBus::announceHighContrast(bool high)
{
    QMetaObject::invokeMethod(&m_context, [this, high] { portal->announceHighContrast(high); },
                              Qt::BlockingQueuedConnection);
}

} // namespace platform::test
