/*
 * Checks how permission states become the rows of the permission cards, and how the notification
 * card behaves while a request is under way. The two table tests cover the plain mapping
 * functions. The fixture tests run a NotificationPermissionModel over an authorization center
 * whose probe is scripted: the test presses allow, moves the virtual loop, lets the probe answer
 * and then reads the row. Time-outs and polling are tested by advancing that loop.
 */
#include <gtest/gtest.h>

#include "WindowsFakes.h"
#include "platform/appkit/FakeAppPort.h"
#include "platform/appkit/FakeSystemSettingsOpener.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "services/NotificationAuthorizationCenter.h"
#include "windows/PermissionRows.h"

namespace nulva {
namespace {

using Kind = PermissionStatus::Kind;
using Status = platform::NotificationAuthorizationStatus;

PermissionRow row(Kind kind, PermissionAction action)
{
    return plainPermissionRow(kind, action);
}

// The requested flag matters only while the access is not determined, where it turns the allow
// button into a wait. The settings page flag matters only for a refusal: the card then says denied
// either way, but offers the settings button only where there is a page to open.
TEST(PermissionRowsTest, MotionByAuthorization)
{
    using Access = MotionAuthorization;
    struct Case {
        Access access;
        bool requested, settingsPage;
        PermissionRow row;
    };
    const Case cases[] = {
        {Access::denied, false, true, row(Kind::denied, PermissionAction::openSettings)},
        {Access::restricted, true, true, row(Kind::denied, PermissionAction::openSettings)},
        {Access::denied, false, false, row(Kind::denied, PermissionAction::none)},
        {Access::authorized, true, true, row(Kind::granted, PermissionAction::none)},
        {Access::notDetermined, false, false, row(Kind::none, PermissionAction::allow)},
        {Access::notDetermined, true, false, row(Kind::waiting, PermissionAction::none)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(motionPermissionRow(c.access, c.requested, c.settingsPage), c.row) << static_cast<int>(c.access);
}

// An answer from the platform outweighs the card's own flags, so denied stays denied while a
// request is running. With the status not determined, a running request means waiting, even if one
// was made before. A request that is over and left the status open counts as denied. The value 9
// is outside the named statuses and is handled like not determined.
TEST(PermissionRowsTest, NotificationsByStatusAndTheCardsFlags)
{
    struct Case {
        Status status;
        bool requesting, requested;
        PermissionRow row;
    };
    const Case cases[] = {
        {Status::denied, true, true, row(Kind::denied, PermissionAction::openSettings)},
        {Status::authorized, true, false, row(Kind::granted, PermissionAction::none)},
        {Status::provisional, false, true, row(Kind::granted, PermissionAction::none)},
        {Status::ephemeral, false, false, row(Kind::granted, PermissionAction::none)},
        {Status::notDetermined, true, true, row(Kind::waiting, PermissionAction::none)},
        {Status::notDetermined, false, false, row(Kind::none, PermissionAction::allow)},
        {Status::notDetermined, false, true, row(Kind::denied, PermissionAction::openSettings)},
        {static_cast<Status>(9), false, false, row(Kind::none, PermissionAction::allow)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(notificationPermissionRow(c.status, c.requesting, c.requested, true), c.row)
            << static_cast<int>(c.status) << c.requesting << c.requested;
    EXPECT_EQ(notificationPermissionRow(Status::denied, false, false, false), row(Kind::denied, PermissionAction::none))
        << "no settings button where the desktop has no page";
}

class NotificationModelTest : public ::testing::Test {
protected:
    NotificationModelTest() { previous = platform::AppPort::setShared(&app); }
    ~NotificationModelTest() override
    {
        // Whatever the probe still has pending is dropped here, while the other members are alive,
        // and the earlier application port is put back before the fake one is destroyed.
        probe->pending.clear();
        platform::AppPort::setShared(previous);
    }

    std::shared_ptr<ravozozerir::NotificationAuthorizationCenter> makeCenter()
    {
        // The refreshes at creation and on activation are switched off, so that the probe is read
        // because of what a test does.
        ravozozerir::NotificationAuthorizationCenter::Options options;
        options.probe = probe;
        options.settings = &opener;
        options.refreshOnActivation = false;
        options.refreshOnInit = false;
        return ravozozerir::NotificationAuthorizationCenter::make(options);
    }

    platform::VirtualRunLoop loop;
    platform::FakeAppPort app;
    platform::AppPort* previous = nullptr;
    platform::FakeSystemSettingsOpener opener;
    std::shared_ptr<test::ScriptedNotificationProbe> probe = std::make_shared<test::ScriptedNotificationProbe>();
    // Made by a member initialiser that uses the probe and the opener, so both have to be declared
    // above it.
    std::shared_ptr<ravozozerir::NotificationAuthorizationCenter> center = makeCenter();
};

TEST_F(NotificationModelTest, ASecondPressWhileRequestingSendsNothing)
{
    NotificationPermissionModel model(*center);
    int changes = 0;
    model.onChange = [&] { ++changes; };
    EXPECT_EQ(model.row(), row(Kind::none, PermissionAction::allow));

    model.allow();
    model.allow();
    // The drain comes before the count, so a second request waiting in the loop would have been
    // sent by then and seen.
    loop.drain();
    EXPECT_EQ(probe->requests, 1);
    EXPECT_EQ(model.row(), row(Kind::waiting, PermissionAction::none));

    probe->answer(true);
    loop.drain();
    EXPECT_FALSE(model.isRequesting());
    EXPECT_EQ(model.row(), row(Kind::granted, PermissionAction::none));
    // At least two changes are expected, one into waiting and one into granted. The exact number
    // is left open, since extra reports of the same state do no harm.
    EXPECT_GE(changes, 2);
}

TEST_F(NotificationModelTest, ARequestThatChangedNothingEndsDeniedAfterTwoSeconds)
{
    // The denied row offers its settings button only where the desktop has such a page, so the
    // fake needs this one for the row expected below.
    opener.pages.insert(platform::SystemSettingsPage::notifications);
    NotificationPermissionModel model(*center);
    model.allow();
    // The two steps stand on either side of the two-second limit: still requesting at 1.9 s, given
    // up at 2.1 s. The probe has not answered in between.
    loop.advance(1.9);
    EXPECT_TRUE(model.isRequesting());
    loop.advance(0.2);
    EXPECT_FALSE(model.isRequesting()) << "the time-out ends the wait";
    EXPECT_TRUE(model.hasRequested());
    EXPECT_EQ(model.row(), row(Kind::denied, PermissionAction::openSettings));
    model.openSettings();
    EXPECT_EQ(opener.opened, std::vector{platform::SystemSettingsPage::notifications});

    // The platform's answer still wins when it comes.
    probe->answer(true);
    // The model is no longer waiting at this point, so the center is asked to read the status
    // again. The granted status then replaces the denial that was assumed after the time-out.
    center->refresh();
    loop.drain();
    EXPECT_EQ(model.row(), row(Kind::granted, PermissionAction::none));
}

TEST_F(NotificationModelTest, TheCentrePollsWhileTheCardIsShown)
{
    {
        NotificationPermissionModel model(*center);
        EXPECT_FALSE(center->isPolling());
        // Appearing twice counts as one hold on the polling, so the single disappear below is
        // enough to end it.
        model.appear();
        model.appear();
        EXPECT_TRUE(center->isPolling());
        // The reads so far are the starting point, and the check asks only for two more within 4.1
        // s, leaving room for an extra read when polling starts.
        const int reads = probe->reads;
        loop.advance(4.1);
        EXPECT_GE(probe->reads, reads + 2);
        model.disappear();
        EXPECT_FALSE(center->isPolling()) << "balanced, however often it appeared";
        // Left without a matching disappear on purpose: the model is destroyed at the end of this
        // block and must give up its hold by itself.
        model.appear();
    }
    EXPECT_FALSE(center->isPolling()) << "a card that goes stops its polling";
}

} // namespace
} // namespace nulva
