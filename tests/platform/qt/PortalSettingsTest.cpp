#include <optional>

#include <gtest/gtest.h>

#include <QDBusConnection>

#include "platform/portal/qt/PortalSettings.h"
#include "tests/platform/qt/FakePortal.h"

namespace platform::test {
namespace {

TEST(PortalSettingsTest, WithoutAPortalTheSchemeIsLightAndAnimationsUnknown)
{
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under a private session bus";
    PortalSettings settings;
    EXPECT_FALSE(settings.readPrefersDark());
    EXPECT_EQ(settings.readReduceMotion(), std::nullopt);
    EXPECT_EQ(settings.readHighContrast(), std::nullopt);
}

TEST(PortalSettingsTest, TheSchemeFollowsThePortalValue)
{
    PortalOnBus bus;
    ASSERT_TRUE(bus.registered);
    PortalSettings settings;
    const struct {
        unsigned scheme;
        bool dark;
    } rows[] = {{0, false}, {1, true}, {2, false}, {7, false}};
    for (const auto& row : rows) {
        bus.portal->colorScheme = row.scheme;
        EXPECT_EQ(settings.readPrefersDark(), row.dark) << row.scheme;
    }
    bus.portal->animations = false;
    EXPECT_EQ(settings.readReduceMotion(), true);
    bus.portal->animations = true;
    EXPECT_EQ(settings.readReduceMotion(), false);
    bus.portal->highContrast = true;
    EXPECT_EQ(settings.readHighContrast(), true);
    bus.portal->highContrast = false;
    EXPECT_EQ(settings.readHighContrast(), false);
}

} // namespace
} // namespace platform::test
