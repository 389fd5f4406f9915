#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "DesktopRig.h"
#include "TrayDisplay.h"
#include "tests/support/qt/DesktopTools.h"
#include "tests/support/qt/SpinUntil.h"

namespace nulva::test {
namespace {

constexpr const char* veilTitle = "Nulva veil";

// Whether the curtain stands a good way up every monitor of the grab: its red top edge well
// above the bottom, and its shade below the edge darker than the desktop above it.
bool curtainsOnEveryMonitor(const QImage& grab, const std::vector<QRect>& monitors)
{
    if (grab.isNull())
        return false;
    for (const QRect& monitor : monitors) {
        const int x = monitor.x() + 300;
        int edge = -1;
        for (int y = monitor.top() + 40; y <= monitor.bottom() && edge < 0; ++y) {
            const QColor pixel = grab.pixelColor(x, y);
            if (pixel.red() > 180 && pixel.green() < 110 && pixel.blue() < 110)
                edge = y;
        }
        if (edge < 0 || edge > monitor.bottom() - 100)
            return false;
        if (grab.pixelColor(x, monitor.bottom() - 5).lightness() >= grab.pixelColor(x, edge - 20).lightness())
            return false;
    }
    return true;
}

// A slouch raises the veil on both monitors, a window per monitor covering it, and sitting up
// lifts it: the windows go.
TEST(VeilOnTheDesktop, aSlouchRaisesTheVeilOnBothMonitorsAndSittingUpLiftsIt)
{
    const std::vector<QRect> monitors = DesktopRig::monitors();
    ASSERT_EQ(monitors.size(), 2u) << "run under the launcher's realdesktop mode";
    DesktopRig rig;
    rig.seedOnboardedAndCalibrated();
    // Strict and quick: a 10-degree drop held 3 s is a slouch; the veil at its firm speed.
    rig.seedDefaults({{"nulva.sensitivity", "custom"},
                      {"nulva.customThreshold", 10.0},
                      {"nulva.customHold", 3.0},
                      {"nulva.veilSpeed", "firm"}});
    rig.startWearing(rig.replayOf({{4}, {10, 30}, {60}}));
    ASSERT_TRUE(rig.waitForLog("state upright")) << rig.primaryLog();

    // The veil comes down over the screens...
    ASSERT_TRUE(rig.waitForLog("veil down")) << rig.primaryLog();
    std::vector<QRect> windows;
    EXPECT_TRUE(spinUntil([&] {
        windows = TrayDisplay::shownWindowsNamed(veilTitle);
        std::sort(windows.begin(), windows.end(), [](const QRect& a, const QRect& b) { return a.x() < b.x(); });
        return windows == monitors;
    })) << windows.size() << " veil windows";
    QImage grab;
    EXPECT_TRUE(spinUntil([&] {
        grab = grabRoot(QStringLiteral(NULVA_DESKTOP_ARTEFACTS "/veil-two-monitors.png"));
        return curtainsOnEveryMonitor(grab, monitors);
    })) << "no curtain on one of the monitors";

    // The chime of this slouch belongs here: recorded from the null sink's monitor
    // (DesktopRig::sinkMonitor(), with tests/platform/backends/MonitorRecording.h) from before
    // the slouch, and measured whole once the veil is up.

    // ...and goes up again when the wearer sits up.
    ASSERT_TRUE(rig.waitForLog("veil up")) << rig.primaryLog();
    EXPECT_TRUE(spinUntil([&] { return TrayDisplay::shownWindowsNamed(veilTitle).empty(); })) << "the veil stayed";

    const ProgramRig::Result ended = rig.stopPrimary(SIGTERM);
    EXPECT_FALSE(ended.crashed) << rig.primaryLog();
    EXPECT_EQ(ended.status, 0) << rig.primaryLog();
}

} // namespace
} // namespace nulva::test
