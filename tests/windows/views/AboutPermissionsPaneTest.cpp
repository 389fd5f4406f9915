/*
 * Tests the About pane's update row and links and the permissions pane's cards, against fakes that
 * the test drives by hand. For updates a click goes from the pane through UpdateChecker and
 * SparkleFacade to the held updater, and the test plays the answer back through the delegate the
 * updater was started with. The permissions tests change what the fake motion manager or the
 * application port reports, then look at the card. Changes reach the widgets through the event
 * loop, which is why settle() mostly stands between an action and its check.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QTest>

#include "WindowsRig.h"
#include "platform/appkit/FakeAppPort.h"
#include "platform/appkit/FakeSystemSettingsOpener.h"
#include "platform/appkit/RecordingUrlOpener.h"
#include "platform/motion/FakeHeadphoneMotionManager.h"
#include "platform/update/UpdaterPort.h"
#include "posture/MotionHub.h"
#include "services/LegalLinks.h"
#include "services/NotificationAuthorizationCenter.h"
#include "services/SparkleFacade.h"
#include "services/UpdateChecker.h"
#include "tests/support/qt/Localized.h"
#include "ui/theme/NulvaPrimaryButton.h"
#include "ui/theme/NulvaSecondaryButton.h"
#include "ui/theme/ThemedLabel.h"
#include "windows/views/AboutPane.h"
#include "windows/views/ActivitySpinner.h"
#include "windows/views/PermissionCard.h"
#include "windows/views/PermissionsPane.h"

namespace nulva {
namespace {

using test::L;

// An updater whose silent checks wait for the test; records the interactive ones.
class HeldUpdater final : public platform::UpdaterPort {
public:
    // The delegate is kept but not owned, so the test can answer a check when it chooses; start()
    // must have run before it is used.
    void start(platform::UpdaterDelegate* d) override { delegate = d; }
    void setUserDriver(platform::UpdateUserDriver*) override {}
    bool automaticallyChecksForUpdates() const override { return false; }
    void setAutomaticallyChecksForUpdates(bool) override {}
    double updateCheckInterval() const override { return 86400; }
    void setUpdateCheckInterval(double) override {}
    std::optional<platform::Date> lastUpdateCheckDate() const override { return platform::Date(0); }
    void checkForUpdatesInBackground() override {}
    void checkForUpdates() override { ++interactive; }
    // Counts and returns with no answer, which holds the checker in its checking state until the
    // test calls the delegate.
    void checkForUpdateInformation() override { ++silent; }
    void clearFeedURLFromUserDefaults() override {}

    platform::UpdaterDelegate* delegate = nullptr;
    int interactive = 0;
    int silent = 0;
};

class AboutPaneTest : public ::testing::Test {
protected:
    AboutPaneTest()
    {
        pane.show();
        rig.settle();
    }

    // As the bootstrap does before any window: the updater of a build with a feed.
    bool startFacade()
    {
        // The held updater never fetches the feed; the address is here because a build without one
        // leaves the updater unstarted.
        facade.start(ravozozerir::AppConfig(nlohmann::json{{"SUFeedURL", "https://example.org/nulva/appcast.xml"}},
                                            "nulva", "help@example.org", std::nullopt));
        return facade.isStarted();
    }

    // The order of these members is the order of construction: the facade's maker returns updater,
    // checker refers to facade, and pane to checker, so none may move above what it uses.
    test::WindowsRig rig;
    platform::UserDefaults updaterDefaults;
    std::shared_ptr<HeldUpdater> updater = std::make_shared<HeldUpdater>();
    ravozozerir::SparkleFacade facade{[this](const ravozozerir::AppConfig&) { return updater; }, &updaterDefaults};
    ravozozerir::UpdateChecker checker{facade, [](const std::string&) { return std::nullopt; },
                                       [] { return std::string("1.0.0"); }};
    // A member initializer starts the facade before pane is built; the constructor's body would be
    // too late for that.
    const bool started = startFacade();
    AboutPane pane{&checker};
};

TEST_F(AboutPaneTest, TheUpdateRowFollowsTheCheck)
{
    EXPECT_EQ(pane.statusLabel()->text(), L("about.updates.supported"));
    EXPECT_TRUE(pane.checkButton()->isVisible());
    EXPECT_FALSE(pane.installButton()->isVisible());
    EXPECT_EQ(pane.checkButton()->objectName(), "about.checkForUpdates");

    QTest::mouseClick(pane.checkButton(), Qt::LeftButton);
    rig.settle();
    EXPECT_EQ(checker.state().value(), ravozozerir::UpdateChecker::State::checking());
    EXPECT_EQ(updater->silent, 1);
    EXPECT_TRUE(pane.spinner()->isVisible());
    EXPECT_EQ(pane.statusLabel()->text(), L("about.updates.checking"));
    EXPECT_EQ(pane.checkButton()->text(), L("about.updates.check"));
    EXPECT_TRUE(pane.checkButton()->objectName().isEmpty()) << "no identifier while checking";
    QTest::mouseClick(pane.checkButton(), Qt::LeftButton);
    EXPECT_EQ(updater->silent, 1) << "clicking while checking does nothing";

    // The row shows this error as a failed check with a retry, though it arrives as no update
    // found.
    updater->delegate->didNotFindUpdate(platform::UpdaterError{platform::UpdaterError::domain, 1002, "offline"});
    rig.settle();
    EXPECT_EQ(pane.statusLabel()->text(), L("about.updates.failed"));
    EXPECT_EQ(pane.checkButton()->text(), L("about.updates.retry"));
    EXPECT_FALSE(pane.spinner()->isVisible());
    QTest::mouseClick(pane.checkButton(), Qt::LeftButton);
    EXPECT_EQ(updater->silent, 2) << "retry starts a new check";

    updater->delegate->didFindValidUpdate(platform::UpdateItem{"2.0.0", "2.0.0", std::nullopt});
    rig.settle();
    EXPECT_TRUE(pane.installButton()->isVisible());
    EXPECT_FALSE(pane.checkButton()->isVisible());
    EXPECT_EQ(pane.installButton()->objectName(), "about.installUpdate");
    EXPECT_NE(pane.statusLabel()->text().indexOf("2.0.0"), -1);
    QTest::mouseClick(pane.installButton(), Qt::LeftButton);
    EXPECT_EQ(updater->interactive, 1) << "the updater's own dialog";
    // There is no settle() in between: the checker is idle again as soon as the click returns.
    EXPECT_EQ(checker.state().value(), ravozozerir::UpdateChecker::State::idle());
}

// A build without an update feed never starts the updater: no check to offer, and why.
TEST(AboutPaneWithoutFeedTest, SaysWhereUpdatesComeFromAndOffersNoCheck)
{
    test::WindowsRig rig;
    ravozozerir::SparkleFacade facade;
    ravozozerir::UpdateChecker checker{facade, [](const std::string&) { return std::nullopt; },
                                       [] { return std::string("1.0.0"); }};
    AboutPane pane{&checker};
    pane.show();
    rig.settle();
    EXPECT_EQ(pane.statusLabel()->text(), L("about.updates.unavailable"));
    EXPECT_FALSE(pane.checkButton()->isVisible());
    EXPECT_FALSE(pane.installButton()->isVisible());
    EXPECT_FALSE(pane.spinner()->isVisible());
}

TEST_F(AboutPaneTest, LeavingThePaneDropsARunningCheck)
{
    QTest::mouseClick(pane.checkButton(), Qt::LeftButton);
    ASSERT_EQ(checker.state().value(), ravozozerir::UpdateChecker::State::checking());
    pane.hide();
    // Read straight after hide(), so the check must be dropped by the hiding itself and not by a
    // later event.
    EXPECT_EQ(checker.state().value(), ravozozerir::UpdateChecker::State::idle());
}

TEST_F(AboutPaneTest, LinksOpenTheirPagesInTheDesktopsHandler)
{
    platform::RecordingUrlOpener opener;
    // The links go through the shared opener, so the recorder takes its place and the former one
    // is kept to be put back.
    platform::UrlOpener* previous = platform::UrlOpener::setShared(&opener);
    ASSERT_EQ(pane.linkRows().size(), 8u);
    for (AboutLinkRow* row : pane.linkRows())
        QTest::mouseClick(row, Qt::LeftButton);
    platform::UrlOpener::setShared(previous);
    ASSERT_EQ(opener.opened.size(), 8u);
    // Rows are clicked in order and eight clicks gave eight entries, so opened[3] belongs to the
    // fourth row.
    EXPECT_EQ(opener.opened[3], ravozozerir::LegalLinks::supportMail());
    EXPECT_EQ(pane.linkRows()[7]->objectName(), "settings.about.link.model_credit");
    EXPECT_EQ(pane.linkRows()[7]->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(pane.findChild<QWidget*>("about.version"));
}

class PermissionsPaneTest : public ::testing::Test {
protected:
    // Installed in the constructor so that panes made in the test body find this port; they are
    // locals, gone before the destructor puts the former one back.
    PermissionsPaneTest() { previous = platform::AppPort::setShared(&app); }
    ~PermissionsPaneTest() override { platform::AppPort::setShared(previous); }

    platform::FakeAppPort app;
    platform::AppPort* previous = nullptr;
};

TEST_F(PermissionsPaneTest, MotionIsReadWhenShownAndOnEachActivation)
{
    test::WindowsRig rig(0);
    PermissionsPane pane(rig.services());
    MotionPermissionCard* card = pane.motionCard();
    EXPECT_EQ(card->action(), PermissionAction::allow);
    EXPECT_EQ(card->allowButton()->objectName(), "permissions.motion.allow");

    rig.motion->setAuthorizationStatus(3);
    // Counted after the new status is set and before show(), so a higher number comes from a
    // reading made on appearing.
    const int reads = rig.motion->authorizationReads();
    pane.show();
    rig.settle();
    EXPECT_GT(rig.motion->authorizationReads(), reads) << "read again on appearing";
    EXPECT_EQ(card->status().kind, PermissionStatus::Kind::granted);
    ASSERT_TRUE(pane.findChild<QWidget*>("permissions.motion.granted"));
    EXPECT_TRUE(pane.findChild<QWidget*>("permissions.motion.granted")->isVisible());
    EXPECT_FALSE(card->allowButton()->isVisible());

    // Changed elsewhere while the pane is shown: picked up on the next activation.
    rig.motion->setAuthorizationStatus(2);
    // Becoming active is the event under test: the new status of 2 shows as denied where 3 showed
    // as granted.
    app.becomeActive();
    rig.settle();
    EXPECT_EQ(card->status().kind, PermissionStatus::Kind::denied);
    EXPECT_FALSE(card->openSettingsButton()->isVisible()) << "Linux has no motion privacy page";

    pane.hide();
    rig.motion->setAuthorizationStatus(3);
    // The status is 3 again, which would show as granted if it were read, so a card still on
    // denied proves that the hidden pane did not take it up.
    app.becomeActive();
    rig.settle();
    EXPECT_EQ(card->status().kind, PermissionStatus::Kind::denied) << "not while hidden";
}

TEST_F(PermissionsPaneTest, AskingForMotionSpinsUntilAnswered)
{
    test::WindowsRig rig(0);
    PermissionsPane pane(rig.services());
    pane.show();
    rig.settle();
    MotionPermissionCard* card = pane.motionCard();
    QTest::mouseClick(card->allowButton(), Qt::LeftButton);
    rig.settle();
    // Nothing here answers the request, so the hub stays in the asking state and the spinner can
    // be looked at.
    ASSERT_TRUE(rig.env().hub().isRequestingAccess().value());
    EXPECT_TRUE(card->spinner()->isVisible());
    EXPECT_FALSE(card->allowButton()->isVisible());
}

TEST_F(PermissionsPaneTest, TheNotificationCentrePollsWhileTheCardIsShown)
{
    test::WindowsRig rig;
    platform::FakeSystemSettingsOpener opener;
    ravozozerir::NotificationAuthorizationCenter& center = rig.env().notifications();
    PermissionsPane pane(rig.services());
    // Making the pane is not enough to start the polling; showing it is.
    EXPECT_FALSE(center.isPolling());
    pane.show();
    rig.settle();
    EXPECT_TRUE(center.isPolling());
    NotificationPermissionCard* card = pane.notificationCard();
    EXPECT_EQ(card->status().kind, PermissionStatus::Kind::granted) << "a server answers";
    EXPECT_TRUE(pane.findChild<QWidget*>("permissions.notifications.granted")->isVisible());
    pane.hide();
    // Polling has to stop within hide(), as no events are run before the check.
    EXPECT_FALSE(center.isPolling());
}

} // namespace
} // namespace nulva
