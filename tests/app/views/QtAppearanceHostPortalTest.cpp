#include <gtest/gtest.h>

#include "app/Appearance.h"
#include "app/views/QtAppearanceHost.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/portal/qt/PortalSettings.h"
#include "tests/platform/qt/FakePortal.h"
#include "tests/support/qt/SpinUntil.h"
#include "ui/style/AppearanceMode.h"

namespace nulva::test {
namespace {

// The host follows the desktop's portal once its observers are in.
TEST(QtAppearanceHostPortalTest, AChangeOfTheSchemeRepaintsAndPostsTheAppearanceChange)
{
    platform::test::PortalOnBus bus;
    ASSERT_TRUE(bus.registered);
    platform::PortalSettings settings;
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
