/*
 * Checks over a real session bus that a widget bridge sends a reload when it publishes and another
 * when it stops, and that the snapshot file appears and goes with them. The listener sits on a
 * named connection of its own, apart from the default session one. Signals arrive through Qt's
 * event loop, so the test spins it before each check.
 */
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include "app/views/DesktopWidgetCenter.h"
#include "nudges/WidgetBridge.h"
#include "platform/foundation/RunLoop.h"
#include "platform/widgetkit/WidgetContainer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/qt/SpinUntil.h"

namespace nulva {
namespace {

using namespace std::chrono_literals;

// Hears ReloadTimelines on its own connection, as the widget program would.
class Listener final : public QObject {
    Q_OBJECT

public:
    explicit Listener(QDBusConnection bus)
        : m_bus(std::move(bus))
    {
        // The empty service name accepts the signal from whichever sender emits it on this path
        // and interface.
        connected = m_bus.connect(QString(), QStringLiteral("/studio/quorvale/Nulva/Widget"),
                                  QStringLiteral("studio.quorvale.Nulva.Widget"), QStringLiteral("ReloadTimelines"),
                                  this, SLOT(heard(QString)));
    }

    bool connected = false;
    std::vector<std::string> kinds;

public Q_SLOTS:
    void heard(const QString& kind) { kinds.push_back(kind.toStdString()); }

private:
    QDBusConnection m_bus;
};

// The bridge through the desktop's widget centre: its reloads reach a listener on the session
// bus, and stopping removes the file and reloads once more.
TEST(WidgetCenterBusTest, TheBridgesReloadsReachTheBus)
{
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "runs on a session bus";
    Listener listener(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("widget")));
    ASSERT_TRUE(listener.connected);

    test::TempFolder dir;
    DesktopWidgetCenter center(dir / "group");
    platform::Published<double> load{0.2};
    platform::Published<DayLog> today{DayLog::empty("2026-03-05")};
    platform::Published<std::string> language{"en"};
    WidgetBridge bridge(WidgetBridge::Sources{load, today, language.publisher()}, center,
                        WidgetBridge::Options{center.container(), {}, {}});
    bridge.publish(platform::RunLoop::main().now());
    // Equality is meant: two reloads arriving together would miss 1 and fail at the time limit.
    ASSERT_TRUE(test::spinUntil([&] { return listener.kinds.size() == 1; }, 10s));
    EXPECT_EQ(listener.kinds.front(), "NulvaWidget");
    EXPECT_TRUE(std::filesystem::exists(platform::WidgetContainer::snapshotFile(*center.container())));

    bridge.stop();
    // kinds is not cleared in between, so the reload from stop() is the second entry.
    ASSERT_TRUE(test::spinUntil([&] { return listener.kinds.size() == 2; }, 10s));
    EXPECT_FALSE(std::filesystem::exists(platform::WidgetContainer::snapshotFile(*center.container())));
    // Qt keeps a named connection registered until this call; the listener's copy holds it open
    // until the listener is destroyed.
    QDBusConnection::disconnectFromBus(QStringLiteral("widget"));
}

} // namespace
} // namespace nulva

#include "WidgetCenterBusTest.moc"
