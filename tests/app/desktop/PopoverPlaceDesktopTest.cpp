#include <algorithm>
#include <chrono>
#include <csignal>
#include <optional>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include "DesktopRig.h"
#include "TrayDisplay.h"
#include "tests/support/qt/DesktopTools.h"
#include "tests/support/qt/SpinUntil.h"

namespace nulva::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* popoverRole = "NulvaPopover";
// xfce4-panel runs its status tray apart, in a program of this name whose window the panel
// holds: the tray's area, where the item is.
constexpr const char* trayPlugin = "wrapper-2.0";

// The popover that onboarding's Finish opens comes before any click on the item, and the
// panel's tray tells no item position: it hangs from the tray's area (the panel's left end
// here), where the item is, so that the user's first click on the item finds it open there
// and closes it, as a click on an open popover's item does.
TEST(PopoverPlaceOnTheDesktop, afterOnboardingsFinishItHangsFromTheTray)
{
    DesktopRig rig;
    rig.startPrimary();
    ASSERT_TRUE(rig.waitForLog("onboarding window shown")) << rig.primaryLog();
    QString window;
    ASSERT_TRUE(spinUntil([&] {
        window = xdotoolOutput({"search", "--onlyvisible", "--name", "Welcome to Nulva"}).section('\n', 0, 0);
        return !window.isEmpty();
    }, 60s)) << rig.primaryLog();
    ASSERT_TRUE(xdotool({"windowfocus", "--sync", window}));
    // Next four times, then Finish.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(xdotool({"key", "--window", window, "Return"}));
        rig.letRun(300);
    }
    ASSERT_TRUE(rig.waitForLog("App UI installed")) << rig.primaryLog();

    std::optional<QRect> popover;
    ASSERT_TRUE(spinUntil([&] { return (popover = TrayDisplay::shownWindow(popoverRole)).has_value(); }, 60s))
        << "no popover after Finish\n" << rig.primaryLog();
    const std::optional<QRect> tray = TrayDisplay::embeddedWindow(trayPlugin);
    ASSERT_TRUE(tray.has_value()) << "the panel's tray is not where the session puts it";
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(popover->top(), tray->bottom() + 1 + 4) << "4 below the tray";
    EXPECT_EQ(popover->left(), std::clamp(tray->center().x() - popover->width() / 2, screen.left(),
                                          screen.right() + 1 - popover->width()))
        << "centred on the tray, inside the screen; the tray at " << tray->x() << "," << tray->y() << " "
        << tray->width() << "x" << tray->height();
    // The picture once the popover has drawn itself.
    rig.letRun(1500);
    grabRoot(QStringLiteral(NULVA_DESKTOP_ARTEFACTS "/popover-after-onboarding.png"));

    // The item's first click closes it. The panel shows a new item's button, then takes it away
    // and builds it again; a click on the first one never reaches the item. So the click is
    // given again when Nulva heard none, and only then: a second click after a slow first one
    // would open the popover again.
    const auto clickTheItem = [] {
        std::optional<QRect> docked;
        if (!spinUntil([&] {
                docked = TrayDisplay::embeddedWindow(trayPlugin);
                return docked && docked->width() >= 16;
            }))
            return false;
        TrayDisplay::click(docked->center(), 1);
        return true;
    };
    ASSERT_TRUE(clickTheItem()) << "the item never showed in the tray";
    if (!rig.waitForLog("status item activated", 1, 20000)) {
        ASSERT_TRUE(clickTheItem()) << "the item left the tray";
    }
    EXPECT_TRUE(spinUntil([&] { return !TrayDisplay::shownWindow(popoverRole).has_value(); }))
        << "the first click on the item did not close it\n" << rig.primaryLog();

    const ProgramRig::Result ended = rig.stopPrimary(SIGTERM);
    EXPECT_FALSE(ended.crashed) << rig.primaryLog();
    EXPECT_EQ(ended.status, 0) << rig.primaryLog();
}

} // namespace
} // namespace nulva::test
