#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

#include "platform/portal/qt/PortalSettings.h"
#include "tests/platform/qt/FakePortal.h"
#include "tests/support/qt/SpinUntil.h"

namespace platform::test {
namespace {

TEST(PortalSettingsTest, WithoutAPortalTheSchemeIsLightAndAnimationsUnknown)
{
    // With no bus at all the reads below could give the same defaults, so a missing connection has
    // to fail first.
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
    // Of these values only 1 means dark: 2 and the unexpected 7 read as light, just as 0 does.
    const struct {
        unsigned scheme;
        bool dark;
    } rows[] = {{0, false}, {1, true}, {2, false}, {7, false}};
    for (const auto& row : rows) {
        bus.portal->colorScheme = row.scheme;
        EXPECT_EQ(settings.readPrefersDark(), row.dark) << row.scheme;
    }
    // The portal tells whether animations run, the setting whether to reduce them, so the value
    // comes out inverted.
    bus.portal->animations = false;
    EXPECT_EQ(settings.readReduceMotion(), true);
    bus.portal->animations = true;
    EXPECT_EQ(settings.readReduceMotion(), false);
    bus.portal->highContrast = true;
    EXPECT_EQ(settings.readHighContrast(), true);
    bus.portal->highContrast = false;
    EXPECT_EQ(settings.readHighContrast(), false);
}

// The stand-in portal of the launcher's held mode, which answers once released.
QDBusMessage heldPortal(const char* method, const QVariantList& arguments = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/nulva/test/Held"),
        QStringLiteral("org.nulva.test.Held"), QString::fromLatin1(method));
    call.setArguments(arguments);
    // Waits up to 30 seconds without running the event loop; a failure comes back as an error
    // message, not as an exception.
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 30000);
}

QVariantList portalSetting(const char* group, const char* key, const QVariant& value)
{
    // The inner QDBusVariant makes the value travel as a D-Bus variant, whatever its own type is.
    return {QString::fromLatin1(group), QString::fromLatin1(key), QVariant::fromValue(QDBusVariant(value))};
}

// A fetch leaves the defaults in force while the portal holds its answers, takes them as
// changes when they come, and drops one that a change overtook.
TEST(PortalFetchTest, GoesOnWithTheDefaultsAndTakesLateAnswersAsChanges)
{
    const char* held = std::getenv("NULVA_HELD");
    if (!held || std::string(held).find("portal") == std::string::npos)
        GTEST_SKIP() << "needs the launcher's held mode with the stand-in portal";
    ASSERT_EQ(heldPortal("Set", portalSetting("org.freedesktop.appearance", "color-scheme", 1u)).type(),
              QDBusMessage::ReplyMessage);
    heldPortal("Set", portalSetting("org.gnome.desktop.interface", "enable-animations", false));
    heldPortal("Set", portalSetting("org.gnome.desktop.a11y.interface", "high-contrast", false));

    PortalSettings settings;
    std::vector<bool> dark;
    std::vector<bool> reduce;
    std::vector<bool> contrast;
    settings.onColorSchemeChanged = [&](bool value) { dark.push_back(value); };
    settings.onReduceMotionChanged = [&](bool value) { reduce.push_back(value); };
    settings.onHighContrastChanged = [&](bool value) { contrast.push_back(value); };
    settings.fetch();
    // Three requests are held, as many as the values set above. Checked any earlier, the untouched
    // defaults would prove nothing.
    ASSERT_TRUE(nulva::test::spinUntil([] { return heldPortal("Held").arguments().value(0).toUInt() == 3; }));
    EXPECT_FALSE(settings.darkNow());
    EXPECT_EQ(settings.reduceMotionNow(), std::nullopt);
    EXPECT_TRUE(dark.empty() && reduce.empty() && contrast.empty());

    // A change while the answers are held: the held answer (contrast off) is older than it.
    heldPortal("Announce", portalSetting("org.gnome.desktop.a11y.interface", "high-contrast", true));
    ASSERT_TRUE(nulva::test::spinUntil([&] { return settings.highContrastNow() == true; }));

    ASSERT_EQ(heldPortal("Release").type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(nulva::test::spinUntil([&] { return !dark.empty() && !reduce.empty(); }));
    EXPECT_EQ(dark, std::vector<bool>{true});
    EXPECT_EQ(reduce, std::vector<bool>{true});
    EXPECT_TRUE(settings.darkNow());
    // Its answers all came in with the others'.
    nulva::test::spinUntil([] { return heldPortal("Held").arguments().value(0).toUInt() == 0; });
    // Leaves time for a released answer that is still on its way to be handled before the contrast
    // is checked.
    nulva::test::spinFor(std::chrono::milliseconds(200));
    // Had the held false been applied after the announced true, this would be {true, false}.
    EXPECT_EQ(contrast, std::vector<bool>{true});
    EXPECT_EQ(settings.highContrastNow(), true);
}

} // namespace
} // namespace platform::test
