/*
 * Checks how PortalSettings reads the colour scheme and the animation setting from the desktop
 * portal, and how a change signal reaches the app's appearance. A fake portal runs on a second
 * thread with its own bus connection, so it can answer while the test's thread waits for a read.
 * Tests either set its atomic values directly, which sends no signal, or announce a scheme, which
 * stores the value and emits SettingChanged. They need a private session bus, since a real portal
 * there would answer in place of the fake.
 */
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QThread>

#include "FakePortal.h"
#include "ViewsTestSupport.h"
#include "app/Appearance.h"
#include "app/views/PortalSettings.h"
#include "app/views/QtAppearanceHost.h"
#include "platform/foundation/NotificationCenter.h"
#include "ui/style/AppearanceMode.h"

namespace nulva::test {

// Runs on the portal's thread while tests write the values from theirs, hence the atomic loads. A
// key it does not know yields an empty string instead of a D-Bus error, and is counted in reads
// too.
QDBusVariant FakePortal::Read(const QString& group, const QString& key)
{
    ++reads;
    QVariant value;
    if (group == QLatin1String("org.freedesktop.appearance") && key == QLatin1String("color-scheme"))
        value = QVariant::fromValue(colorScheme.load());
    else if (group == QLatin1String("org.gnome.desktop.interface") && key == QLatin1String("enable-animations"))
        value = QVariant::fromValue(animations.load());
    else
        value = QVariant::fromValue(QString());
    // Read replies with a variant inside a variant, so the caller has to unwrap twice.
    // SettingChanged below wraps its value just once.
    return QDBusVariant(QVariant::fromValue(QDBusVariant(value)));
}

void FakePortal::announceColorScheme(unsigned scheme)
{
    // Stored before the signal goes out, so a Read prompted by the signal already gives the new
    // scheme.
    colorScheme = scheme;
    emit SettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                        QDBusVariant(QVariant::fromValue(scheme)));
}

namespace {

const QString portalName = QStringLiteral("org.freedesktop.portal.Desktop");

// The fake portal on its own thread and its own bus connection, owning the portal's name.
class PortalOnBus {
public:
    // The blocking call returns once the lambda has run, so portal and registered are set when the
    // constructor ends. It would deadlock if made from the portal's own thread.
    PortalOnBus()
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        // Made, served and deleted on the portal's thread.
        QMetaObject::invokeMethod(
            &m_context,
            [this] {
                portal = new FakePortal;
                QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName);
                // The object is exported before the name is requested, so whoever sees the name
                // finds the object. If either step fails, registered stays false.
                registered = bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), portal,
                                                QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)
                    && bus.registerService(portalName);
            },
            Qt::BlockingQueuedConnection);
    }
    ~PortalOnBus()
    {
        QMetaObject::invokeMethod(
            &m_context,
            [this] {
                QDBusConnection bus(connectionName);
                bus.unregisterService(portalName);
                bus.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
                QDBusConnection::disconnectFromBus(connectionName);
                delete portal;
                // An object can only be moved away by the thread it lives in, so this happens
                // here. m_context is then free to be destroyed on the test's thread.
                m_context.moveToThread(nullptr);
            },
            Qt::BlockingQueuedConnection);
        m_thread.quit();
        // A QThread must have finished before it is destroyed.
        m_thread.wait();
    }

    // Returns when the signal has been emitted, not when the test's side has received it, so
    // callers spin until the effect shows.
    void announce(unsigned scheme)
    {
        QMetaObject::invokeMethod(&m_context, [this, scheme] { portal->announceColorScheme(scheme); },
                                  Qt::BlockingQueuedConnection);
    }

    // Qt keeps connections by name and the destructor finds this one by it, so only one
    // PortalOnBus may live at a time in a process.
    static inline const QString connectionName = QStringLiteral("fake-portal");
    FakePortal* portal = nullptr;
    bool registered = false;

private:
    QThread m_thread;
    QObject m_context;
};

TEST(PortalSettingsTest, WithoutAPortalTheSchemeIsLightAndAnimationsUnknown)
{
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under a private session bus";
    PortalSettings settings;
    EXPECT_FALSE(settings.readPrefersDark());
    // No answer is nullopt, kept apart from false, which would mean that animations are on.
    EXPECT_EQ(settings.readReduceMotion(), std::nullopt);
}

TEST(PortalSettingsTest, TheSchemeFollowsThePortalValue)
{
    PortalOnBus bus;
    ASSERT_TRUE(bus.registered);
    PortalSettings settings;
    // Only 1 means dark. 2 and the out-of-range 7 both fall back to light.
    const struct {
        unsigned scheme;
        bool dark;
    } rows[] = {{0, false}, {1, true}, {2, false}, {7, false}};
    for (const auto& row : rows) {
        // No signal is sent here, so the right answer has to come from a fresh read.
        bus.portal->colorScheme = row.scheme;
        EXPECT_EQ(settings.readPrefersDark(), row.dark) << row.scheme;
    }
    // The sense is inverted: animations off reads as reduced motion on.
    bus.portal->animations = false;
    EXPECT_EQ(settings.readReduceMotion(), true);
    bus.portal->animations = true;
    EXPECT_EQ(settings.readReduceMotion(), false);
}

TEST(PortalSettingsTest, AChangeOfTheSchemeRepaintsAndPostsTheAppearanceChange)
{
    PortalOnBus bus;
    ASSERT_TRUE(bus.registered);
    PortalSettings settings;
    QtAppearanceHost host(&settings);
    AppearanceHost* previous = setAppearanceHost(&host);
    int posts = 0;
    auto observer = platform::NotificationCenter::defaultCenter().addObserver(
        appearanceChangedNotification, [&](const platform::Notification&) { ++posts; });

    // The first application installs the observers, which follow the portal from then on.
    applyAppearance(0);
    EXPECT_EQ(posts, 1);
    host.installObservers([](bool dark) { systemAppearanceChanged(dark); });

    bus.announce(1);
    EXPECT_TRUE(spinUntil([] { return systemAppearanceIsDark(); }));
    // One post per change: 1 from applyAppearance, 2 after the dark scheme, 3 after the light one.
    EXPECT_EQ(posts, 2);
    EXPECT_TRUE(effectiveAppearanceIsDark());
    bus.announce(2);
    EXPECT_TRUE(spinUntil([] { return !systemAppearanceIsDark(); }));
    EXPECT_EQ(posts, 3);

    setAppearanceHost(previous);
    setSystemAppearanceIsDark(false);
}

} // namespace
} // namespace nulva::test
