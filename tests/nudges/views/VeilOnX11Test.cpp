/*
 * Runs the controller with real Qt windows on an X display and judges it from outside: pixels from
 * a grab of the root window, focus and clicks through xdotool. A Backdrop of known grey lies under
 * the veil so that the shade's opacity can be worked out from a grabbed pixel. LiveVeil owns the
 * controller and what it depends on; a test calls holdPreview(), waits for previewSettled(), takes
 * its readings, then calls release() and waits for gone(). The X server, the compositor and the
 * event loop work in their own time, so most readings that depend on them are repeated in
 * spinUntil().
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "nudges/ScreenVeilController.h"
#include "nudges/views/QtVeilWindowFactory.h"
#include "nudges/views/ScreenVeilView.h"
#include "platform/appkit/qt/Compositor.h"
#include "platform/appkit/qt/QtScreenPort.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/workspace/FakeWorkspace.h"
#include "posture/MeetingMonitor.h"
#include "posture/PostureSettings.h"
#include "tests/nudges/VeilFakes.h"
#include "tests/nudges/views/VeilWindowsOnScreen.h"
#include "tests/support/qt/DesktopTools.h"
#include "tests/support/qt/SpinUntil.h"
#include "ui/theme/Theme.h"

// The veil on real X displays that qt_env.sh starts: VeilTwoMonitorsTest on two 1920 x 1080
// monitors with xcompmgr (mode monitors), VeilNoCompositorTest on plain Xvfb (mode xvfb). The
// last grabs are left in the build folder as veil-two-monitors.png and veil-no-compositor.png.

namespace nulva {
namespace {

using test::grabRoot;
using test::spinUntil;
using test::veilWindows;
using test::xdotool;
using test::xdotoolOutput;

// A light grey: the shade's opacity reads straight off any channel of what covers it.
constexpr int backdropGrey = 240;

// A window of one colour over a whole screen that counts the clicks it gets.
class Backdrop final : public QWidget {
public:
    // Shown from the constructor, so a test creates its backdrops before the veil that is to cover
    // them.
    explicit Backdrop(const QRect& geometry)
        : QWidget(nullptr, Qt::FramelessWindowHint)
    {
        setGeometry(geometry);
        show();
    }
    int clicks() const { return m_clicks; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(backdropGrey, backdropGrey, backdropGrey));
    }
    // Counts presses, so one xdotool click adds one.
    void mousePressEvent(QMouseEvent*) override { ++m_clicks; }

private:
    int m_clicks = 0;
};

// The real controller on the desktop's screens and windows, posture scripted.
struct LiveVeil {
    // The timer's callback holds a pointer to this object, so it must stay where it was built.
    // Calling start() here means that a test has just to ask for a preview.
    LiveVeil()
    {
        ScreenVeilController::Ports ports;
        ports.screens = std::make_shared<platform::QtScreenPort>();
        ports.windows = std::make_shared<QtVeilWindowFactory>();
        veil = std::make_unique<ScreenVeilController>(std::make_unique<test::ScriptedVeilReadings>(), settings,
                                                      meeting, std::move(ports));
        veil->start();
        QObject::connect(&renew, &QTimer::timeout, [this] { veil->preview(); });
    }

    // Shown at half height on every screen, still, with the hint in.
    bool previewSettled()
    {
        // Windows may still be missing or left over while screens change, so the counts have to
        // agree before any view is looked at. The exact comparisons work because a finished move
        // lands on its target value itself.
        const auto views = veilWindows();
        if (qsizetype(views.size()) != QGuiApplication::screens().size())
            return false;
        for (ScreenVeilView* view : views) {
            if (view->presentedCoverage() != 0.5 || view->isMoving() || view->hintOpacity() != 1.0)
                return false;
        }
        return true;
    }

    // Asks both sides: the controller has dropped its windows, and no veil window is left among
    // those Qt knows of.
    bool gone() const { return veil->windows().empty() && veilWindows().empty(); }

    // Previews again every second, so that a slow machine still finds the veil up.
    void holdPreview()
    {
        // The timer first fires after a second, so the first preview is asked for by hand.
        // Renewing each second stays well inside the three seconds a preview lasts, and the veil
        // does not lift in between.
        veil->preview();
        renew.start(1000);
    }
    // The last preview runs out and the veil lifts.
    void release() { renew.stop(); }

    // The order of these members matters. The log sink comes first, to catch what the controller
    // logs from its creation on. In destruction the timer goes first, then the controller, and
    // after it the settings and the meeting monitor it was given.
    platform::CapturingLogSink logs;
    platform::UserDefaults defaults;
    PostureSettings settings{defaults};
    MeetingMonitor meeting{settings, std::make_shared<platform::FakeWorkspace>()};
    std::unique_ptr<ScreenVeilController> veil;
    QTimer renew;
};

// Black at opacity a over the grey leaves 240 * (1 - a), and this turns it round: a green value of
// 136 gives 1 - 136 / 240, about 0.433. It holds just for shade over a Backdrop, not for the red
// edge or the pill.
double shadeOpacity(const QColor& pixel)
{
    return 1.0 - pixel.greenF() * 255.0 / backdropGrey;
}

// Allows a difference of 2 per channel, so that rounding on the way to the screen does not count
// as another colour.
bool isEdgeRed(const QColor& pixel)
{
    const QColor red = Theme::color(ThemeColor::systemRed, false);
    return std::abs(pixel.red() - red.red()) <= 2 && std::abs(pixel.green() - red.green()) <= 2
           && std::abs(pixel.blue() - red.blue()) <= 2;
}

TEST(VeilTwoMonitorsTest, APreviewVeilsBothMonitorsWhileFocusAndClicksStayBelow)
{
    // The test means nothing in another environment, so it stops here unless it has X, two
    // monitors and a running compositor.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    ASSERT_TRUE(platform::compositorRuns());
    const QRect left(0, 0, 1920, 1080);
    const QRect right(1920, 0, 1920, 1080);
    Backdrop leftBackdrop(left);
    Backdrop rightBackdrop(right);
    leftBackdrop.activateWindow();
    // On X the widget's winId() is the X window's number, which xdotool prints in decimal, so the
    // two can be compared as text. Focus arrives some time after activateWindow(), hence the wait.
    const QString focused = QString::number(leftBackdrop.winId());
    ASSERT_TRUE(spinUntil([&] { return xdotoolOutput({"getwindowfocus"}) == focused; }));

    LiveVeil live;
    live.holdPreview();
    ASSERT_TRUE(spinUntil([&] { return live.previewSettled(); }));
    const auto views = veilWindows();
    ASSERT_EQ(views.size(), 2u);

    // The compositor draws in its own time: grab until both edges show.
    const QString file = QStringLiteral(NULVA_TEST_OUTPUT "/veil-two-monitors.png");
    QImage grab;
    // Row 541 is the middle of the three edge rows, 540 to 542. Both monitors must show it in the
    // same grab, as one may be redrawn before the other.
    ASSERT_TRUE(spinUntil([&] {
        grab = grabRoot(file);
        return !grab.isNull() && isEdgeRed(grab.pixelColor(100, 541)) && isEdgeRed(grab.pixelColor(1920 + 100, 541));
    })) << "the grab is " << grab.width() << " x " << grab.height();
    ASSERT_EQ(grab.size(), QSize(3840, 1080));

    for (const QRect& monitor : {left, right}) {
        SCOPED_TRACE(monitor.x());
        const int x = monitor.x() + 300;
        EXPECT_EQ(grab.pixelColor(x, 300), QColor(backdropGrey, backdropGrey, backdropGrey)) << "above the edge";
        EXPECT_FALSE(isEdgeRed(grab.pixelColor(x, 539)));
        for (int y = 540; y < 543; ++y)
            EXPECT_TRUE(isEdgeRed(grab.pixelColor(x, y))) << "edge row " << y;
        // Row 543 is the first below the red and only 3 / 1080 along the shade, so this is nearly
        // its lightest value. Row 1079 is 539 / 1080 along, about half.
        EXPECT_NEAR(shadeOpacity(grab.pixelColor(x, 543)), 0.434, 0.01) << "just below the edge";
        EXPECT_NEAR(shadeOpacity(grab.pixelColor(x, 1079)), 0.527, 0.01) << "at the bottom";
        EXPECT_LT(shadeOpacity(grab.pixelColor(x, 800)), shadeOpacity(grab.pixelColor(x, 1000)));

        // The pill hangs 28 below the edge, centred: shade just above it, dark green inside.
        const QRect hint = views[0]->hintRect().translated(monitor.topLeft());
        // The pill's rectangle is measured from its own window's corner. Both monitors have the
        // same size, so the first view's rectangle, moved to each monitor, serves for both.
        EXPECT_EQ(hint.top(), 540 + 28);
        EXPECT_NEAR(hint.left() + hint.width() / 2.0, monitor.left() + monitor.width() / 2.0, 1.0);
        // Row 566 is 26 below the edge, where the shade has grown only slightly from 0.434, to
        // about 0.438.
        EXPECT_NEAR(shadeOpacity(grab.pixelColor(hint.left() + hint.height(), hint.top() - 2)), 0.44, 0.02);
        const QColor inside = grab.pixelColor(hint.left() + hint.height() / 2, hint.top() + 4);
        EXPECT_GT(inside.green(), inside.red() + 20);
    }

    // The veil took no focus, and clicks under it reach the windows beneath (which may take
    // the focus themselves).
    EXPECT_EQ(xdotoolOutput({"getwindowfocus"}).toStdString(), focused.toStdString());
    // The click lands at row 900, below the edge at 540, so it goes through the curtain itself.
    // With --sync xdotool waits for the pointer to arrive before it clicks.
    ASSERT_TRUE(xdotool({"mousemove", "--sync", "960", "900", "click", "1"}));
    ASSERT_TRUE(spinUntil([&] { return leftBackdrop.clicks() == 1; }));
    ASSERT_TRUE(xdotool({"mousemove", "--sync", QString::number(1920 + 960), "1000", "click", "1"}));
    ASSERT_TRUE(spinUntil([&] { return rightBackdrop.clicks() == 1; }));
    // A click may have moved the focus to another backdrop, so it is no longer compared with the
    // first one; it just must not be on a veil window.
    const QString focusedAfter = xdotoolOutput({"getwindowfocus"});
    for (ScreenVeilView* view : veilWindows())
        EXPECT_NE(focusedAfter, QString::number(view->winId()));

    // Three seconds after the last preview it lifts, and its windows are gone.
    live.release();
    ASSERT_TRUE(spinUntil([&] { return live.gone(); }));
    // However many times the timer renewed the preview, it has to count as one veil going up and
    // coming down once.
    EXPECT_EQ(live.logs.count("veil down"), 1u);
    EXPECT_EQ(live.logs.count("veil up"), 1u);
    EXPECT_EQ(live.logs.count("No compositing manager: the screen veil is opaque below its edge"), 0u);
}

// Last: it changes the monitors.
TEST(VeilTwoMonitorsTest, AMonitorRemovedWhileUpLosesItsWindow)
{
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    platform::QtScreenPort screens;
    // Records the number of screens at the moment of each notice, which shows both how often the
    // observer was called and whether Qt's list was already up to date.
    std::vector<std::size_t> heard;
    const platform::ObserverToken observer =
        screens.addScreensChangedObserver([&] { heard.push_back(QGuiApplication::screens().size()); });

    LiveVeil live;
    live.holdPreview();
    ASSERT_TRUE(spinUntil([&] { return live.previewSettled(); }));
    ASSERT_EQ(live.veil->windows().size(), 2u);

    ASSERT_EQ(QProcess::execute(QStringLiteral("xrandr"), {"--delmonitor", "right"}), 0);
    // xrandr has finished by now, but Qt learns of the change from X events, which need the event
    // loop to run.
    ASSERT_TRUE(spinUntil([&] { return !heard.empty(); }));
    // Exactly one notice, with one screen left in the list. The controller's windows are then
    // checked without further waiting, so it has to have dropped the lost monitor's window by this
    // time.
    EXPECT_EQ(heard, std::vector<std::size_t>{1u});
    EXPECT_EQ(live.veil->windows().size(), 1u);
    const auto views = veilWindows();
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0]->geometry(), QRect(0, 0, 1920, 1080));
    // The window that remains keeps its coverage through the change instead of starting again from
    // the bottom.
    EXPECT_EQ(views[0]->coverage(), 0.5);
    live.release();
    ASSERT_TRUE(spinUntil([&] { return live.gone(); }));
}

TEST(VeilNoCompositorTest, TheCurtainIsOpaqueAndTheRestOfTheScreenStaysVisible)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ASSERT_FALSE(platform::compositorRuns());
    // This display's size is not fixed by the test, so the rows below are worked out from it: on a
    // screen 800 high the edge would be at 400.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    Backdrop backdrop(screen);
    const int h = screen.height();
    const int edge = h / 2;

    LiveVeil live;
    for (int episode = 0; episode < 2; ++episode) {
        SCOPED_TRACE(episode);
        live.holdPreview();
        ASSERT_TRUE(spinUntil([&] { return live.previewSettled(); }));
        const QString file = QStringLiteral(NULVA_TEST_OUTPUT "/veil-no-compositor.png");
        QImage grab;
        ASSERT_TRUE(spinUntil([&] {
            grab = grabRoot(file);
            return !grab.isNull() && isEdgeRed(grab.pixelColor(100, edge + 1));
        }));
        // A quarter of the way down the screen. The grey has to be exact here: without a
        // compositor an unshaped window would cover this part too.
        EXPECT_EQ(grab.pixelColor(100, edge / 2), QColor(backdropGrey, backdropGrey, backdropGrey))
            << "the screen above the curtain";
        // Nothing is blended on this display, so the curtain is compared with pure black, with no
        // tolerance.
        EXPECT_EQ(grab.pixelColor(100, edge + 60), QColor(0, 0, 0)) << "opaque below the edge";
        EXPECT_EQ(grab.pixelColor(100, h - 1), QColor(0, 0, 0));
        const QRect hint = veilWindows().at(0)->hintRect();
        const QColor inside = grab.pixelColor(hint.left() + hint.height() / 2, hint.top() + 4);
        EXPECT_GT(inside.green(), inside.red() + 20) << "the pill";
        live.release();
        // The next round must start with no veil up, or it would just renew this preview and not
        // test a second rise.
        ASSERT_TRUE(spinUntil([&] { return live.gone(); }));
    }
    // One message for two rounds: the notice belongs to the controller, not to each rise.
    EXPECT_EQ(live.logs.count("No compositing manager: the screen veil is opaque below its edge"), 1u);
}

} // namespace
} // namespace nulva
