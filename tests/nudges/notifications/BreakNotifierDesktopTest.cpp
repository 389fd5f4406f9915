/*
 * Drives the break notifier against a mocked desktop notification daemon over D-Bus, and once with
 * no daemon at all. A post goes out through the centre and is read back from the mock's record of
 * Notify and CloseNotification calls; button presses travel the other way, as signals the mock
 * emits and the rig collects as events. Replies arrive asynchronously, so the tests spin the event
 * loop until a telemetry event, a rig event or a recorded call appears before they check anything.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QStringList>

#include "nudges/BreakNotifier.h"
#include "nudges/NotificationRemoval.h"
#include "nudges/UserNotificationRemoval.h"
#include "platform/foundation/Log.h"
#include "platform/notifications/qt/FreedesktopNotificationCenter.h"
#include "services/NotificationAuthorizationCenter.h"
#include "tests/nudges/NudgeFakes.h"
#include "tests/platform/qt/NotificationMock.h"
#include "tests/support/qt/SpinUntil.h"

namespace nulva {
namespace {

using test::NotificationMock;
using test::spinUntil;

// The notifier over the desktop's centre; its permission is whether a server answers.
class DesktopRig : public test::NotifierRig<platform::FreedesktopNotificationCenter> {
public:
    DesktopRig() { notifier->attach(); }
};

class BreakNotifierDaemonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp keeps the test body from running, but the mock and the rig are members
        // and have been constructed by then.
        if (!NotificationMock::isRunning())
            GTEST_SKIP() << "needs backend_env.py notifications";
        // Calls recorded earlier would otherwise spoil the count of exactly one Notify.
        mock.clearCalls();
    }

    // Posts a break and waits until the daemon shows it; its id.
    std::uint32_t postBreak(double load)
    {
        rig.notifier->post(load);
        // Any event ends this wait, so telemetry must be empty on entry. A test that posts again
        // clears it first, or the id would be read before the new notification is shown.
        EXPECT_TRUE(spinUntil([&] { return !rig.telemetry.events.empty(); }));
        return rig.center.shownId(breakNotificationIdentifier);
    }

    // The daemon's ActionInvoked, and a wait for it to be handled.
    void invoke(std::uint32_t id, const char* key, std::size_t eventsAfter)
    {
        // "us" is the D-Bus signature of the arguments: an unsigned 32-bit id, then the action key
        // as a string. eventsAfter is the total number of events expected, not the increase.
        mock.emitSignal(QStringLiteral("ActionInvoked"), QStringLiteral("us"), {id, QString::fromLatin1(key)});
        EXPECT_TRUE(spinUntil([&] { return rig.events.size() >= eventsAfter; })) << key;
    }

    bool closed(std::uint32_t id)
    {
        const auto calls = mock.calls(QStringLiteral("CloseNotification"));
        // Matching the id keeps the closing of an earlier notification from passing for this one.
        return std::any_of(calls.begin(), calls.end(), [id](const QVariantList& call) { return call[0].toUInt() == id; });
    }

    NotificationMock mock;
    DesktopRig rig;
};

TEST_F(BreakNotifierDaemonTest, TheBreakShowsItsTextsAndItsButtonsAnswer)
{
    const std::uint32_t id = postBreak(0.704);
    ASSERT_GT(id, 0u);
    const auto calls = mock.calls(QStringLiteral("Notify"));
    ASSERT_EQ(calls.size(), 1u);
    // Notify's arguments by position: 3 is the summary, 4 the body, 5 the actions as a flat list
    // of key and label pairs. The load 0.704 shows as 70%.
    EXPECT_EQ(calls[0][3].toString(), QStringLiteral("Time for a neck break"));
    EXPECT_EQ(calls[0][4].toString(),
              QStringLiteral("Your neck load is at 70%. A few minutes of gentle moves will ease it."));
    const auto capabilities = NotificationMock::capabilities();
    const bool buttons = std::find(capabilities.begin(), capabilities.end(), "actions") != capabilities.end();
    // The click names what it does, where the server lists it beside the buttons.
    const QStringList offered{"default", "Start the neck break", "START", "Start", "LATER", "Later"};
    EXPECT_EQ(calls[0][5].toStringList(), (buttons ? offered : QStringList{}));
    EXPECT_EQ(rig.telemetry.events, std::vector<std::string>{"break.notified"});

    // All three answers go to the same id, so the totals run 1, 2, 3; a click on the body,
    // "default", counts as a start.
    invoke(id, "START", 1);
    invoke(id, "LATER", 2);
    invoke(id, "default", 3);
    EXPECT_EQ(rig.events, (std::vector<std::string>{"start", "later", "start"}));
}

TEST_F(BreakNotifierDaemonTest, WithdrawalDetachAndQuitCloseTheNotification)
{
    std::uint32_t id = postBreak(0.8);
    rig.notifier->withdraw();
    EXPECT_TRUE(spinUntil([&] { return closed(id); })) << "withdrawn";

    rig.telemetry.events.clear();
    id = postBreak(0.8);
    rig.notifier->detach();
    EXPECT_TRUE(spinUntil([&] { return closed(id); })) << "detached";

    // The detach above is undone before the third post, which goes through the same notifier.
    rig.notifier->attach();
    rig.telemetry.events.clear();
    id = postBreak(0.8);
    UserNotificationRemoval removal(rig.center);
    // Only the break was posted here; the weekly identifier goes along without having a
    // notification to close.
    removal.removeDelivered({breakNotificationIdentifier, weeklyNotificationIdentifier});
    EXPECT_TRUE(spinUntil([&] { return closed(id); })) << "quit";
}

// No server on the bus: the permission reads denied, so nothing is posted, logged or counted.
TEST(BreakNotifierNoServerTest, NothingIsPostedAndNothingBreaks)
{
    DesktopRig rig;
    rig.notifier->post(0.9);
    ASSERT_TRUE(spinUntil([&] {
        return rig.authorization->status().value() == platform::NotificationAuthorizationStatus::denied;
    }));
    // An absence cannot be waited for, so a late post gets 200 ms of running event loop to betray
    // itself.
    test::spinFor(std::chrono::milliseconds(200));
    EXPECT_TRUE(rig.telemetry.events.empty());
    EXPECT_TRUE(rig.logs.messages("exercise").empty());
    // Both calls must also get through with nothing shown and nobody to answer.
    rig.notifier->withdraw();
    rig.notifier->detach();
}

} // namespace
} // namespace nulva
