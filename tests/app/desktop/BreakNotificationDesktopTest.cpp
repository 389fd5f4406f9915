#include <csignal>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DesktopRig.h"
#include "tests/support/qt/SpinUntil.h"

namespace nulva::test {
namespace {

// A due break on dunst: the counters seeded just past the early break level, the wearer
// upright.
class DueBreakOnTheDesktop : public testing::Test {
protected:
    void SetUp() override
    {
        rig.seedOnboardedAndCalibrated();
        rig.seedDefaults({{"nulva.breakLevel", "early"}});
        rig.seedNeckLoad(0.6);
        rig.startWearing(rig.replayOf({{120}}));
        ASSERT_TRUE(rig.waitForLog("break due=true")) << rig.primaryLog();
        ASSERT_TRUE(spinUntil([] { return DesktopRig::shownNotifications() == 1; }))
            << "no notification on dunst\n" << rig.primaryLog();
    }

    void TearDown() override
    {
        const ProgramRig::Result ended = rig.stopPrimary(SIGTERM);
        EXPECT_FALSE(ended.crashed) << rig.primaryLog();
        EXPECT_EQ(ended.status, 0) << rig.primaryLog();
    }

    DesktopRig rig;
};

// How the user starts the break from the notification: its Start button, or a click on the
// notification itself (its default action).
class BreakStartOnTheDesktop : public DueBreakOnTheDesktop, public testing::WithParamInterface<bool> {};

TEST_P(BreakStartOnTheDesktop, startOpensThePlayer)
{
    if (GetParam()) {
        const std::vector<std::string> offered =
            DesktopRig::pickNotificationAction("#" + DesktopRig::localized("notification.break.start") + " (");
        EXPECT_FALSE(offered.empty()) << "no context menu";
    } else {
        ASSERT_TRUE(DesktopRig::clickNotification());
    }
    EXPECT_TRUE(rig.waitForLog("popover shows popover.page.player")) << rig.primaryLog();
    EXPECT_TRUE(spinUntil([] { return DesktopRig::shownNotifications() == 0; })) << "the suggestion stayed";
}

INSTANTIATE_TEST_SUITE_P(Ways, BreakStartOnTheDesktop, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "button" : "click");
                         });

using BreakNotificationOnTheDesktop = DueBreakOnTheDesktop;

// The notification offers Start and Later, and its click by a name of its own (dunst lists it
// in the same menu); Later withdraws it and holds suggestions back.
TEST_F(BreakNotificationOnTheDesktop, laterHoldsItBack)
{
    const std::string start = DesktopRig::localized("notification.break.start");
    const std::string later = DesktopRig::localized("notification.break.later");
    const std::string click = DesktopRig::localized("notification.break.default");
    const std::vector<std::string> offered = DesktopRig::pickNotificationAction("#" + later + " (");
    const auto offers = [&](const std::string& label) {
        return std::any_of(offered.begin(), offered.end(),
                           [&](const std::string& line) { return line.rfind("#" + label + " (", 0) == 0; });
    };
    EXPECT_TRUE(offers(start)) << "offered: " << testing::PrintToString(offered);
    EXPECT_TRUE(offers(later)) << "offered: " << testing::PrintToString(offered);
    EXPECT_TRUE(offers(click)) << "offered: " << testing::PrintToString(offered);

    ASSERT_TRUE(rig.waitForLog("break due=false")) << rig.primaryLog();
    EXPECT_TRUE(spinUntil([] { return DesktopRig::shownNotifications() == 0; })) << "the suggestion stayed";
    // Settings reach the file within a second.
    EXPECT_TRUE(spinUntil([&] { return rig.defaultsText().find("nulva.breakSnoozedUntil") != std::string::npos; }))
        << rig.defaultsText();
    // Past the scheduler's next evaluations (every 2 s) the load is still over the level, and
    // nothing comes back.
    rig.letRun(5000);
    EXPECT_EQ(rig.logCount("break due=true"), 1u) << rig.primaryLog();
    EXPECT_EQ(DesktopRig::shownNotifications(), 0);
    EXPECT_EQ(rig.logCount("popover.page.player"), 0u);
}

} // namespace
} // namespace nulva::test
