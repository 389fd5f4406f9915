// The notification permission card over the desktop's real notification service: allowed when a
// server answers on the session bus (python-dbusmock's daemon, Debian's dunst), denied on a bus
// where none can start. The launcher's mode decides which; the test is told which to expect.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <QCoreApplication>

#include "platform/notifications/qt/FreedesktopNotificationCenter.h"
#include "services/NotificationAuthorizationCenter.h"
#include "tests/support/qt/SpinUntil.h"
#include "ui/theme/ThemedLabel.h"
#include "windows/views/PermissionCard.h"

namespace nulva {
namespace {

TEST(SettingsNotificationCard, FollowsTheDesktopsNotificationServer)
{
    const char* expected = std::getenv("NULVA_EXPECT_NOTIFICATIONS");
    if (!expected)
        GTEST_SKIP() << "run by the launcher in one of its notification modes";
    platform::FreedesktopNotificationCenter desktop;
    platform::UserNotificationCenter* previous = platform::UserNotificationCenter::setCurrent(&desktop);
    {
        ravozozerir::NotificationAuthorizationCenter::Options options;
        options.refreshOnActivation = false;
        options.refreshOnInit = false;
        auto center = ravozozerir::NotificationAuthorizationCenter::make(options);
        NotificationPermissionCard card(*center);
        card.show();
        const PermissionStatus::Kind wanted =
            std::string(expected) == "granted" ? PermissionStatus::Kind::granted : PermissionStatus::Kind::denied;
        EXPECT_TRUE(test::spinUntil([&] { return card.status().kind == wanted; })) << expected;
        EXPECT_TRUE(center->isPolling()) << "while the card is shown";
        if (wanted == PermissionStatus::Kind::granted) {
            EXPECT_TRUE(card.grantedView()->isVisible());
            EXPECT_EQ(card.action(), PermissionAction::none);
        } else {
            EXPECT_TRUE(card.deniedLabel()->isVisible());
            EXPECT_EQ(card.action() == PermissionAction::openSettings, center->canOpenSystemSettings())
                << "the settings button only where the desktop has the page";
        }
        card.hide();
        EXPECT_FALSE(center->isPolling());
    }
    platform::UserNotificationCenter::setCurrent(previous);
}

} // namespace
} // namespace nulva
