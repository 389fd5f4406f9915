#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QDBusConnection>

#include "platform/widgetkit/qt/WidgetReloadListener.h"
#include "platform/widgetkit/qt/WidgetReloadSender.h"
#include "tests/support/qt/SpinUntil.h"
#include "widget/WidgetTimeline.h"
#include "widget/views/NulvaBusWatcher.h"

namespace nulva {
namespace {

using namespace std::chrono_literals;

// The widget's listener and timeline against a sender on a real session bus: other kinds are
// ignored, a burst of requests costs one read.
TEST(WidgetReloadBusTest, OnlyItsKindAndOneReadForABurst)
{
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "runs on a session bus";
    WidgetTimeline timeline([](platform::Date now) {
        NulvaWidgetEntry entry{now, NulvaWidgetState::waitingForApp()};
        return NulvaWidgetProvider::Timeline{entry, NulvaWidgetProvider::reloadDate(entry, now)};
    },
                            [](const NulvaWidgetProvider::Timeline&) {});
    std::vector<std::string> heard;
    platform::WidgetReloadListener listener;
    ASSERT_TRUE(listener.isListening());
    listener.onReload = [&](const std::string& kind) {
        heard.push_back(kind);
        timeline.reloadTimelines(kind);
    };
    timeline.start();

    // A sender on a connection of its own, as another process's would be.
    QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("sender"));
    platform::WidgetReloadSender sender(other);
    ASSERT_TRUE(sender.send("SomeOtherWidget"));
    ASSERT_TRUE(test::spinUntil([&] { return heard.size() == 1; }, 10s));
    test::spinFor(500ms);
    EXPECT_EQ(timeline.reads(), 1u);

    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(sender.send("NulvaWidget"));
    ASSERT_TRUE(test::spinUntil([&] { return heard.size() == 11; }, 10s));
    test::spinFor(1s);
    EXPECT_EQ(timeline.reads(), 2u);
    QDBusConnection::disconnectFromBus(QStringLiteral("sender"));
}

// Whether Nulva runs, as the bus tells it: its name taken and dropped by another connection,
// as a Nulva that starts and is killed would; without a bus nobody can tell.
TEST(WidgetReloadBusTest, TheWatcherFollowsNulvasNameOnTheBus)
{
    using Writer = NulvaWidgetProvider::Writer;
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "runs on a session bus";
    NulvaBusWatcher watcher;
    std::vector<Writer> told;
    watcher.onChanged = [&] { told.push_back(watcher.writer()); };
    watcher.start();
    ASSERT_TRUE(test::spinUntil([&] { return told.size() == 1; }, 10s));
    EXPECT_EQ(told.back(), Writer::gone);

    {
        QDBusConnection nulva = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("nulva"));
        ASSERT_TRUE(nulva.registerService(QString::fromLatin1(NulvaBusWatcher::busName)));
        ASSERT_TRUE(test::spinUntil([&] { return told.size() == 2; }, 10s));
        EXPECT_EQ(told.back(), Writer::running);
    }
    // Closed without a word, as by a kill.
    QDBusConnection::disconnectFromBus(QStringLiteral("nulva"));
    ASSERT_TRUE(test::spinUntil([&] { return told.size() == 3; }, 10s));
    EXPECT_EQ(told.back(), Writer::gone);

    NulvaBusWatcher busless(QDBusConnection(QStringLiteral("no such connection")));
    bool toldUnknown = false;
    busless.onChanged = [&] { toldUnknown = busless.writer() == Writer::unknown; };
    busless.start();
    EXPECT_TRUE(toldUnknown);
}

} // namespace
} // namespace nulva
