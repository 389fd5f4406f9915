#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>

#include "nudges/WeekKey.h"
#include "nudges/WeeklyDigest.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/notifications/qt/FreedesktopNotificationCenter.h"
#include "platform/session/LinuxSessionMonitor.h"
#include "posture/DayFile.h"
#include "posture/HistoryStore.h"
#include "posture/PostureSettings.h"
#include "tests/nudges/NudgeFakes.h"
#include "tests/platform/qt/NotificationMock.h"
#include "tests/support/TempFolder.h"
#include "tests/support/qt/SpinUntil.h"

namespace nulva {
namespace {

using test::NotificationMock;
using test::spinUntil;

// logind (python-dbusmock's template on the private system bus) says the machine woke up.
void wakeUp()
{
    const QDBusConnection system = QDBusConnection::systemBus();
    QDBusMessage message =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                                       QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("EmitSignal"));
    message << QStringLiteral("org.freedesktop.login1.Manager") << QStringLiteral("PrepareForSleep")
            << QStringLiteral("b") << QVariantList{false};
    const QDBusMessage reply = system.call(message);
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
}

// The digest as the program runs it: the session from logind, the notification daemon's mock,
// a week of history in files. The launch check is 30 s away, longer than the test may wait:
// only the wake's check can post.
TEST(WeeklyDigestDaemonTest, WakingFromSleepPostsTheWeek)
{
    if (!NotificationMock::isRunning())
        GTEST_SKIP() << "needs backend_env.py notifications";
    NotificationMock mock;
    mock.clearCalls();

    nulva::test::TempFolder folder;
    const platform::Calendar calendar = platform::Calendar::current();
    const platform::Date now = platform::RunLoop::main().now();
    for (int daysAgo = 1; daysAgo <= 3; ++daysAgo) {
        DayLog day = DayLog::empty(calendar.dayKey(calendar.addingDays(now, -daysAgo)));
        // 20 upright minutes and 5 slouched ones: a minute holds at most 60 seconds.
        for (int minute = 0; minute < 20; ++minute)
            day.minutes[std::to_string(600 + minute)].upright = 60;
        for (int minute = 0; minute < 5; ++minute)
            day.minutes[std::to_string(840 + minute)].slouching = 60;
        std::ofstream(folder.path() / (day.day + ".json")) << *DayFile::encode(day);
    }
    platform::UserDefaults defaults;
    PostureSettings settings(defaults);
    HistoryStore history(folder.path());
    platform::LinuxSessionMonitor session;
    platform::FreedesktopNotificationCenter center;
    auto authorization = test::authorizationOver(center);
    test::RecordingTelemetry telemetry;
    // Weeks that start on tomorrow's weekday: whenever the test runs, this week began six
    // days ago and is open.
    const int firstWeekday = calendar.components(calendar.addingDays(now, 1)).weekday;
    const platform::Calendar weeks = calendar.withWeekRules(firstWeekday, 1);
    WeeklyDigest digest({settings, history, *authorization, session, center, &telemetry, [weeks] { return weeks; }});
    digest.start();
    ASSERT_TRUE(spinUntil([&] { return session.isWatching(); }));

    wakeUp();
    ASSERT_TRUE(spinUntil([&] { return !telemetry.events.empty(); }));
    const auto calls = mock.calls(QStringLiteral("Notify"));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0][3].toString(), QStringLiteral("Your weekly posture summary"));
    EXPECT_TRUE(calls[0][4].toString().startsWith(QStringLiteral("Good posture 80% of the time (1 hr, 15 min tracked).")))
        << calls[0][4].toString().toStdString();
    EXPECT_TRUE(calls[0][6].toMap().value(QStringLiteral("suppress-sound")).toBool());
    EXPECT_EQ(defaults.string(WeeklyDigest::sentForKey), weekKey(now, weeks));
}

} // namespace
} // namespace nulva
