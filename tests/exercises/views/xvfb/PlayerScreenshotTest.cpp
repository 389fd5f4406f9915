/*
 * Checks the player's page by the pixels that reach the screen, once in the light and once in the
 * dark appearance. The fixture opens the page over a real session; shoot() then lets virtual time
 * draw the frames and real time bring them to the server before it grabs the window. One session
 * is carried from the countdown through a hold to the summary, so each step starts from the state
 * the one before it left.
 */
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include <QScreen>
#include <QWindow>

#include "exercises/views/AngleDial.h"
#include "exercises/views/HeadStageView.h"
#include "exercises/views/PlayerRunningView.h"
#include "exercises/views/StageBlock.h"
#include "exercises/views/StatusPuck.h"
#include "tests/exercises/views/PlayerViewFixture.h"
#include "tests/support/qt/SpinUntil.h"

namespace nulva::test {
namespace {

using Phase = ExerciseSession::Phase;

// Sums the three channels' differences, from 0 for equal colours to 765 for black against white;
// alpha is left out. For example (10, 20, 30) and (20, 20, 10) are 30 apart.
int distance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// The player as the X server shows it, in a frameless tool window like the popover's, with
// the program's fonts and the head's own renderer. The pictures stay in the build folder.
class PlayerScreenshotTest : public ::testing::TestWithParam<bool> {
protected:
    PlayerScreenshotTest()
        : f(true, GetParam())
    {
        // Set before open() shows the window, since changing the flags of a visible widget hides
        // it.
        f.window.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        f.rig.setLoad(0.8);
        f.coordinator.start();
        f.open();
    }

    bool dark() const { return GetParam(); }

    // A few frames drawn and painted, then the window's pixels from the server. Between
    // pictures the window is out of sight, which saves drawing every frame of the routine.
    QImage shoot(const std::string& name)
    {
        f.window.show();
        // The native window's exposure comes from the server in real time, which the virtual clock
        // cannot bring about.
        EXPECT_TRUE(spinUntil([this] { return f.window.windowHandle() && f.window.windowHandle()->isExposed(); }));
        // With this on, run() leaves the window on screen; otherwise it would hide it while time
        // passes.
        f.drawing = true;
        f.run(0.1);
        f.drawing = false;
        spinFor(std::chrono::milliseconds(150));
        const QImage image = QGuiApplication::primaryScreen()->grabWindow(f.window.winId()).toImage();
        image.save(QString::fromStdString(std::string(NULVA_TEST_OUTPUT "/player-") + name + (dark() ? "-dark" : "-light")
                                          + ".png"));
        return image;
    }

    // The share of the stage's pixels that are not its backdrop: the figure.
    double figureShare(const QImage& image) const
    {
        const QRect stage(f.page->running()->stage()->stage()->mapTo(&f.window, QPoint()), QSize(328, 256));
        const QColor backdrop = image.pixelColor(stage.left() + 20, stage.top() + 20);
        int figure = 0;
        for (int y = stage.top(); y <= stage.bottom(); y += 2) {
            for (int x = stage.left(); x <= stage.right(); x += 2)
                figure += distance(image.pixelColor(x, y), backdrop) > 60;
        }
        // Every second pixel is taken both ways, so the 328 by 256 stage gives 164 * 128 = 20992
        // samples.
        return figure / double((stage.width() / 2) * (stage.height() / 2));
    }

    QPoint centreOf(const QWidget* widget) const
    {
        return widget->mapTo(&f.window, widget->rect().center());
    }

    PlayerViewFixture f;
};

TEST_P(PlayerScreenshotTest, StartMidRepAndFinished)
{
    const QImage start = shoot("start");
    // The lookups use widget coordinates as pixel positions, which holds only at one pixel per
    // point.
    ASSERT_EQ(start.size(), QSize(360, 572));
    EXPECT_GT(figureShare(start), 0.15) << "the head is drawn";
    const QColor gradient = start.pixelColor(centreOf(f.page->running()->puck()) + QPoint(-16, -16));
    EXPECT_GT(gradient.green(), 180) << "the countdown on the brand gradient";
    EXPECT_GT(gradient.green(), gradient.blue() + 40);
    const QWidget* progress = f.window.findChild<QWidget*>("player.progress");
    ASSERT_TRUE(progress);
    EXPECT_GT(distance(start.pixelColor(centreOf(progress)), Theme::color(ThemeColor::background, dark())), 15)
        << "the progress's empty segments from the start";

    ASSERT_TRUE(f.runUntil(Phase::holding));
    // runUntil() stops as the hold begins. Small steps end just past the half, leaving the hold
    // time to last through shoot()'s own 0.1 seconds.
    while (f.session()->holdProgress().value() < 0.5)
        f.run(0.04);
    const QImage hold = shoot("hold");
    EXPECT_GT(figureShare(hold), 0.15);
    AngleDial* dial = f.page->running()->dial();
    ASSERT_TRUE(dial->isVisible());
    const QRect dialArea(dial->mapTo(&f.window, QPoint()), dial->size());
    const QColor green = Theme::color(ThemeColor::green, dark());
    int band = 0;
    for (int y = dialArea.top(); y <= dialArea.bottom(); ++y) {
        for (int x = dialArea.left(); x <= dialArea.right(); ++x)
            band += distance(hold.pixelColor(x, y), green) < 24;
    }
    EXPECT_GT(band, 40) << "the target band and the knob, green while holding";

    ASSERT_TRUE(f.finishAfterTheFirst());
    const QImage finished = shoot("finished");
    // The area is still that of the running page's stage, now measured on the summary.
    EXPECT_GT(figureShare(finished), 0.15);
}

INSTANTIATE_TEST_SUITE_P(Appearances, PlayerScreenshotTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "dark" : "light"; });

} // namespace
} // namespace nulva::test
