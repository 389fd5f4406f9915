#include <csignal>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DesktopRig.h"
#include "tests/support/qt/SpinUntil.h"

namespace nulva::test {
namespace {

// The quick menu as xfce4-panel, GNOME's AppIndicator and Plasma get it: they read the item's
// exported layout whenever they like, without announcing that they will show it, and send
// the user's pick back as an Event.
class QuickMenuOnTheDesktop : public testing::TestWithParam<const char*> {};

// Labels ("-" for a separator, "!" before a disabled entry, a submenu's in brackets).
std::string menuShape(const std::vector<TrayReader::MenuNode>& nodes)
{
    std::string text;
    for (const TrayReader::MenuNode& node : nodes) {
        if (!text.empty())
            text += " | ";
        if (node.type == QLatin1String("separator")) {
            text += "-";
            continue;
        }
        text += (node.enabled ? "" : "!") + node.label.toStdString();
        if (node.submenu)
            text += " [" + menuShape(node.children) + "]";
    }
    return text;
}

TEST_P(QuickMenuOnTheDesktop, theExportedMenuHoldsEveryEntryAndAHostsPickPauses)
{
    const std::string language = GetParam();
    const auto text = [&](const char* key) { return DesktopRig::localized(key, language); };
    DesktopRig rig;
    rig.seedOnboardedAndCalibrated();
    rig.seedDefaults({{"nulva.uiLanguage", language}});
    rig.startWearing(rig.replayOf({{120}}));
    const std::optional<TrayHost::Item> item = rig.trayItem();
    ASSERT_TRUE(item.has_value()) << "the item never reached the panel\n" << rig.primaryLog();
    ASSERT_TRUE(rig.waitForLog("state upright")) << rig.primaryLog();

    // The whole menu at the first reading, in the interface language.
    const std::optional<TrayReader::MenuNode> menu = TrayReader::menuLayout(*item);
    ASSERT_TRUE(menu.has_value()) << "no dbusmenu";
    EXPECT_EQ(menuShape(menu->children),
              text("quickMenu.calibrate") + " | " + text("footer.pause") + " [" + text("pause.thirtyMinutes") + " | "
                  + text("pause.oneHour") + " | " + text("pause.untilTomorrow") + "] | " + text("quickMenu.break")
                  + " | - | " + text("quickMenu.settings") + " | " + text("footer.quit"));
    ASSERT_GE(menu->children.size(), 2u);
    ASSERT_EQ(menu->children[1].children.size(), 3u);

    // The user picks "30 minutes" in the host's menu.
    ASSERT_TRUE(TrayReader::menuEvent(*item, menu->children[1].children[0].id));
    EXPECT_TRUE(rig.waitForLog("paused thirtyMinutes")) << rig.primaryLog();
    EXPECT_TRUE(rig.waitForLog("state paused")) << rig.primaryLog();

    // The host reads the menu again as it changed: Resume, which ends the pause.
    std::optional<TrayReader::MenuNode> paused;
    ASSERT_TRUE(spinUntil([&] {
        paused = TrayReader::menuLayout(*item);
        return paused && paused->children.size() > 1
            && paused->children[1].label.toStdString() == text("popover.resume");
    })) << (paused ? menuShape(paused->children) : std::string("no menu"));
    EXPECT_FALSE(paused->children[1].submenu);
    ASSERT_TRUE(TrayReader::menuEvent(*item, paused->children[1].id));
    EXPECT_TRUE(rig.waitForLog("resumed")) << rig.primaryLog();

    const ProgramRig::Result ended = rig.stopPrimary(SIGTERM);
    EXPECT_FALSE(ended.crashed) << rig.primaryLog();
    EXPECT_EQ(ended.status, 0) << rig.primaryLog();
}

INSTANTIATE_TEST_SUITE_P(Languages, QuickMenuOnTheDesktop, testing::Values("en", "de"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
} // namespace nulva::test
