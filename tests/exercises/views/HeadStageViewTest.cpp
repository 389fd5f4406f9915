/*
 * Checks the view that draws the 3D head: how a drag turns it, how often it draws, how its frames
 * are cut to rounded corners, and what shows without a head model. show() puts a stage in a fresh
 * window, framesOver() moves the virtual clock on and counts the frames drawn, and picture()
 * renders the result over magenta. Frame rates can thus be checked without waiting for real time.
 * The reduce-motion flag is shared by the whole process, so the fixture clears it before and after
 * a test. The last two tests also save sheets of pictures to look at.
 */
#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include "tests/exercises/TestSupport.h"
#include "ViewTestSupport.h"
#include "exercises/CoachTurn.h"
#include "exercises/views/HeadStageView.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "platform/scene/SceneRenderer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/qt/Pixels.h"
#include "ui/style/AccessibilityOptions.h"
#include "ui/theme/Theme.h"

namespace nulva {
namespace {

using test::radians;

// A window that keeps the mouse presses its children pass on.
class Host final : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        ++presses;
        // Qt hands a mouse press that a child ignores to its parent, so the count shows what the
        // stage let through. Accepting the event ends its way here.
        event->accept();
    }
};

HeadStage playerStage()
{
    HeadStage stage;
    stage.camera = HeadCamera::front;
    stage.backdrop = HeadBackdrop::elevated;
    stage.smoothing = 0.45;
    return stage;
}

HeadStage demoStage()
{
    HeadStage stage = playerStage();
    // The first number after a pose is the time taken to reach it, the second the time it is held:
    // the head turns for 1.1 seconds, holds for 1.8, returns in 0.9 and rests for 0.6, a round of
    // 4.4 seconds. The test that counts frames picks its moments by these times.
    stage.demo = std::vector<CoachMove>{CoachMove{HeadPose{0, 0, 40, 0, 0, std::nullopt}, 1.1, 1.8},
                                        CoachMove{HeadPose::zero(), 0.9, 0.6}};
    return stage;
}

void send(QWidget& widget, QEvent::Type type, double x, Qt::MouseButtons buttons)
{
    const QPointF local(x, 100);
    QMouseEvent event(type, local, widget.mapToGlobal(local), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

class HeadStageViewTest : public ::testing::Test {
protected:
    HeadStageViewTest()
    {
        test::needApplication();
        AccessibilityOptions::shared().reduceMotion = false;
    }
    ~HeadStageViewTest() override { AccessibilityOptions::shared().reduceMotion = false; }

    // A window of the stage's size in the appearance asked for, shown.
    HeadStageView& show(const HeadStage& stage, qreal radius = 16, bool turnable = true, bool dark = false,
                        QSize size = {328, 256})
    {
        // Assigning a new host deletes the one before and the stage inside it, so a reference from
        // an earlier show() must not be used after the next call.
        host = std::make_unique<Host>();
        host->setProperty(Theme::darkAppearanceProperty, dark);
        host->resize(size);
        auto* view = new HeadStageView(stage, radius, turnable, host.get());
        view->setGeometry(QRect(QPoint(), size));
        host->show();
        QApplication::processEvents();
        loop.drain();
        return *view;
    }

    // Frames drawn over seconds of virtual time.
    std::uint64_t framesOver(HeadStageView& view, double seconds)
    {
        const std::uint64_t before = view.frameCount();
        // A step of 0.01 is finer than the gap between frames at 24 a second, so no frame is
        // stepped over. Summed hundredths may end just under the wanted time, and the 1e-9 keeps
        // that from adding a step.
        for (double t = 0; t < seconds - 1e-9; t += 0.01) {
            loop.advance(0.01);
            QApplication::processEvents();
        }
        return view.frameCount() - before;
    }

    // What the window shows, over magenta.
    QImage picture(HeadStageView& view)
    {
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::magenta);
        QPainter painter(&image);
        // DrawChildren alone leaves out the window background, so a pixel the stage does not paint
        // stays magenta and cannot be mistaken for a colour of the theme.
        view.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    // Members are destroyed from the last to the first: the window and its view go while the
    // bundle and the loop still exist. Keep host below them.
    platform::VirtualRunLoop loop;
    test::ScopedBundle bundle{test::buildResources()};
    std::unique_ptr<Host> host;
};

TEST_F(HeadStageViewTest, ADragTurnsTheCameraAndTellsTheMenuBarHead)
{
    HeadStageView& view = show(playerStage());
    EXPECT_EQ(view.cursor().shape(), Qt::PointingHandCursor);
    send(view, QEvent::MouseButtonPress, 10, Qt::LeftButton);
    send(view, QEvent::MouseMove, 40, Qt::LeftButton);
    send(view, QEvent::MouseMove, 85, Qt::LeftButton);
    send(view, QEvent::MouseButtonRelease, 85, Qt::NoButton);
    EXPECT_EQ(host->presses, 0) << "the stage keeps its clicks";
    ASSERT_TRUE(CoachTurn::shared().facing().value());
    // The moves of 30 and 45 pixels add up to 75, which makes 45 degrees at 0.6 a pixel. facing()
    // includes the 8 degrees of the front camera and gives 8 - 45 = -37, while the rig's turn()
    // holds the drag alone and gives -45.
    EXPECT_NEAR(*CoachTurn::shared().facing().value(), radians(8 - 45), 1e-9);
    EXPECT_NEAR(view.rig().turn(), radians(-45), 1e-9);

    // Moving without a button turns nothing.
    send(view, QEvent::MouseMove, 200, Qt::NoButton);
    EXPECT_NEAR(view.rig().turn(), radians(-45), 1e-9);
}

TEST_F(HeadStageViewTest, AStageThatDoesNotTurnPassesClicksOn)
{
    HeadStageView& view = show(playerStage(), 16, false);
    EXPECT_FALSE(view.testAttribute(Qt::WA_SetCursor));
    const double turn = view.rig().turn();
    send(view, QEvent::MouseButtonPress, 10, Qt::LeftButton);
    send(view, QEvent::MouseMove, 85, Qt::LeftButton);
    EXPECT_EQ(host->presses, 1);
    EXPECT_EQ(view.rig().turn(), turn);
}

TEST_F(HeadStageViewTest, DrawsWhileSomethingMovesAndNeverWhileHidden)
{
    // Half the player's size, for speed. Past the turn's gentle start, the head moves more than
    // half a pixel from frame to frame.
    HeadStageView& view = show(demoStage(), 16, true, false, {164, 128});
    // The clock decides what is counted: from 0.25 to 0.85 seconds the head is within its turn of
    // 1.1 seconds, and from 1.30 to 2.30 it is in the hold that lasts until 2.9. At 24 a second,
    // 0.6 seconds give 14.4 frames, hence the range from 13 to 16.
    framesOver(view, 0.25);
    const auto demo = framesOver(view, 0.6);
    EXPECT_GE(demo, 13u);
    EXPECT_LE(demo, 16u) << "24 a second while the head turns by itself";
    framesOver(view, 0.45);
    const auto held = framesOver(view, 1);
    EXPECT_GE(held, 5u);
    EXPECT_LE(held, 7u) << "6 a second while the demonstration holds its pose";

    view.setStage(playerStage()); // back to rest, breathing
    framesOver(view, 0.5);
    const auto breathing = framesOver(view, 1);
    EXPECT_GE(breathing, 5u);
    EXPECT_LE(breathing, 7u) << "breathing alone: 6 a second";

    host->hide();
    EXPECT_EQ(framesOver(view, 1), 0u);
    host->show();
    QApplication::processEvents();
    EXPECT_GT(framesOver(view, 0.5), 0u);

    AccessibilityOptions::shared().reduceMotion = true;
    view.setStage(playerStage());
    framesOver(view, 0.5);
    EXPECT_FALSE(view.rig().breathing());
    EXPECT_EQ(framesOver(view, 1), 0u) << "a still head draws nothing";
}

// The popover's stage follows the wearer in steps of a quarter degree, 20 a second: most
// frames would move the head by less than half a pixel and are left out; at rest the last
// frame shows the head where it came to stand.
TEST_F(HeadStageViewTest, ASlowHeadDrawsOnlyFramesThatMoveItVisibly)
{
    AccessibilityOptions::shared().reduceMotion = true; // no breathing: what rests is still
    HeadStage stage;
    stage.camera = HeadCamera::profile;
    stage.backdrop = HeadBackdrop::elevated;
    stage.smoothing = 0.08;
    HeadStageView& view = show(stage, 10, true, false, {320, 196});
    framesOver(view, 0.3);

    const std::uint64_t before = view.frameCount();
    // Twenty steps of 0.05 seconds take one second and end at a pitch of -5. Drawing at 24 a
    // second would give about 24 frames; the upper bound of 14 shows that some are left out, the
    // lower bound of 6 that the head still moves on screen.
    for (int step = 1; step <= 20; ++step) {
        stage.pose.pitch = -0.25 * step;
        view.setStage(stage);
        framesOver(view, 0.05);
    }
    const std::uint64_t moving = view.frameCount() - before;
    EXPECT_GE(moving, 6u);
    EXPECT_LE(moving, 14u) << "not one frame for each 24th of a second";

    framesOver(view, 0.5);
    const platform::Image& last = view.lastFrame();
    // A second renderer draws the same scene through the same camera at the present time, so equal
    // pixels mean that the last frame is not out of date. The view's frame may match either of the
    // two settings, 1 or 4.
    platform::SceneRenderer fresh(&view.rig().scene(), view.rig().camera());
    const double now = loop.uptime();
    const bool resting = last == fresh.snapshot(now, last.width(), last.height(), 1)
        || last == fresh.snapshot(now, last.width(), last.height(), 4);
    EXPECT_TRUE(resting) << "the frame at rest shows the head where it stands";
}

TEST_F(HeadStageViewTest, DrawsThroughContinuousCornersInTheWindowsAppearance)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        HeadStageView& rounded = show(playerStage(), 16, true, dark);
        framesOver(rounded, 0.1);
        EXPECT_TRUE(rounded.rig().isDark() == dark);
        const QImage image = picture(rounded);
        EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::magenta)) << "the corner is cut";
        const platform::Color backdrop = HeadRig::backdropColor(HeadBackdrop::elevated, dark);
        const QColor edge = image.pixelColor(0, 128);
        EXPECT_NEAR(edge.redF(), backdrop.r, 0.1) << "the edge's middle is the backdrop, faintly glowing";
        EXPECT_NEAR(edge.blueF(), backdrop.b, 0.1);
        EXPECT_NEAR(edge.greenF(), backdrop.g, 0.1);

        rounded.setUnderlay(ThemeColor::background);
        // WA_OpaquePaintEvent tells Qt that the widget paints all its pixels, so Qt clears nothing
        // beneath it. This fits here because the underlay fills the corners that are cut off the
        // frame.
        EXPECT_TRUE(rounded.testAttribute(Qt::WA_OpaquePaintEvent));
        EXPECT_EQ(picture(rounded).pixelColor(0, 0), Theme::color(ThemeColor::background, dark))
            << "the host's colour round the corners";

        HeadStageView& square = show(playerStage(), 0, true, dark);
        framesOver(square, 0.1);
        EXPECT_NE(picture(square).pixelColor(0, 0), QColor(Qt::magenta)) << "radius 0: nothing cut";
    }
}

// The frame as the window gets it: channels in the window's order, scaled by the corner's
// coverage, whatever format the frame came in and whatever mask was given.
TEST(HeadStageFrameTest, ShapingKeepsTheColoursAndScalesThemByTheCornersCoverage)
{
    QImage frame(3, 1, QImage::Format_RGBA8888_Premultiplied);
    for (int x = 0; x < 3; ++x) {
        uchar* pixel = frame.scanLine(0) + 4 * x;
        pixel[0] = 200; // red
        pixel[1] = 100;
        pixel[2] = 50;
        pixel[3] = 255;
    }
    QImage mask(3, 1, QImage::Format_Alpha8);
    mask.scanLine(0)[0] = 255;
    mask.scanLine(0)[1] = 128;
    mask.scanLine(0)[2] = 0;
    // As a number the pixel reads alpha, red, green, blue: FF, C8 = 200, 64 = 100 and 32 = 50. The
    // frame above holds the same colour as bytes in the order red, green, blue, alpha, so the
    // channels have to be reordered and not just copied.
    const quint32 whole = 0xFFC86432;
    const quint32 half = 0x80643219; // each channel × 128 / 255, rounded
    struct Case {
        const char* name;
        QImage frame;
        QImage mask;
        quint32 expected[3];
    };
    // A mask counts only if it is in Format_Alpha8 and has the frame's size. In the last three
    // cases it is missing or does not fit, and the frame comes through whole.
    const Case cases[] = {
        {"cut", frame, mask, {whole, half, 0}},
        {"another format", frame.convertToFormat(QImage::Format_ARGB32_Premultiplied), mask, {whole, half, 0}},
        {"no mask", frame, QImage(), {whole, whole, whole}},
        {"a mask of another size", frame, QImage(2, 1, QImage::Format_Alpha8), {whole, whole, whole}},
        {"a mask in another format", frame, mask.convertToFormat(QImage::Format_ARGB32_Premultiplied), {whole, whole, whole}},
    };
    // It starts with a wrong size and format, so the first case has to replace it. Later cases
    // find an image that fits but holds the pixels of the case before, which must all be
    // overwritten.
    QImage shaped(7, 7, QImage::Format_RGB32); // reused only when it fits
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadStageView::shapeFrame(c.frame, c.mask, shaped);
        ASSERT_EQ(shaped.format(), QImage::Format_ARGB32_Premultiplied);
        ASSERT_EQ(shaped.size(), QSize(3, 1));
        const auto* pixels = reinterpret_cast<const quint32*>(shaped.constScanLine(0));
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(pixels[x], c.expected[x]) << "pixel " << x;
    }

    test::needApplication();
    const QImage corners = HeadStageView::cornerMask(QSize(64, 48), 2, 8);
    ASSERT_EQ(corners.format(), QImage::Format_Alpha8);
    EXPECT_EQ(corners.devicePixelRatio(), 2);
    EXPECT_EQ(corners.constScanLine(0)[0], 0) << "the corner is clear";
    EXPECT_EQ(corners.constScanLine(24)[0], 255) << "the edge's middle is covered";
    EXPECT_EQ(corners.constScanLine(24)[32], 255);
}

TEST_F(HeadStageViewTest, TheWindowTakingAnotherAppearanceRedrawsTheBackdrop)
{
    HeadStageView& view = show(playerStage());
    ASSERT_FALSE(view.rig().isDark());
    host->setProperty(Theme::darkAppearanceProperty, true);
    QPalette palette = host->palette();
    palette.setColor(QPalette::Window, Qt::black);
    // Qt announces a property change only to the object itself, while a new palette is passed on
    // to the children. The property is therefore set first, so that it already holds when the
    // palette change reaches the view. No events are processed before the check: the view must
    // react at once.
    host->setPalette(palette);
    EXPECT_TRUE(view.rig().isDark());
    EXPECT_EQ(view.applier().appliedDark(), true);
}

TEST_F(HeadStageViewTest, WithoutAHeadModelTheBackdropAndGlowShowAndOneLoadErrorIsLogged)
{
    test::TempFolder empty;
    test::ScopedBundle noModel(empty.path());
    platform::CapturingLogSink logs;
    HeadStageView& view = show(demoStage());
    framesOver(view, 1);
    EXPECT_GT(view.frameCount(), 0u);
    // A whole second of frames is drawn, yet the message may appear only once, so a failed load
    // must not be logged again for each frame.
    EXPECT_EQ(test::countStartingWith(logs, "Rarur.glb is missing"), 1u);
    const QImage image = picture(view);
    EXPECT_NE(image.pixelColor(164, 100), image.pixelColor(4, 250)) << "the glow is brighter in the middle";
}

// The welcome page's head, square-cornered on the window's own colour: its glow fades out inside
// the picture, so no edge of the picture shows on the page (the shoulders are cut off below). Both appearances side by side in
// the build folder as head-stage-glow-edge.png, on the page's colour.
TEST_F(HeadStageViewTest, TheGlowFadesOutInsideThePicture)
{
    const QSize size(328, 256);
    QImage sheet(size.width() * 2 + 48, size.height() + 48, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&sheet);
    for (const bool dark : {false, true}) {
        const QColor page = Theme::color(ThemeColor::background, dark);
        HeadStage stage;
        stage.camera = HeadCamera::profile;
        stage.tint = HeadTint::slouching;
        HeadStageView& view = show(stage, 0, false, dark, size);
        framesOver(view, 0.05);
        const QImage image = picture(view);
        // The top edge and the sides down to the shoulders, which the framing cuts off below.
        int off = 0;
        for (int x = 0; x < image.width(); ++x)
            off += !test::nearColour(image.pixelColor(x, 0), page, 1);
        for (int y = 0; y < image.height() * 2 / 5; ++y) {
            for (const int x : {0, image.width() - 1})
                off += !test::nearColour(image.pixelColor(x, y), page, 1);
        }
        EXPECT_EQ(off, 0) << "edge pixels off the page's colour, dark " << dark;
        // Without this check a blank picture in the page's colour would pass the edge test.
        EXPECT_FALSE(test::nearColour(image.pixelColor(size.width() / 2, 40), page, 3)) << "the glow shows";
        const int left = dark ? size.width() + 48 : 0;
        painter.fillRect(left, 0, size.width() + 48, sheet.height(), page);
        painter.drawImage(left + 24, 24, image);
    }
    painter.end();
    sheet.save(QStringLiteral(NULVA_TEST_OUTPUT "/head-stage-glow-edge.png"));
}

// Every tint, faded and not, in both appearances, on one sheet in the build folder for a look;
// each shows a figure on a glow.
TEST_F(HeadStageViewTest, EveryLookShowsTheHead)
{
    struct Look {
        HeadTint tint;
        bool faded;
    };
    const Look looks[] = {{HeadTint::upright, false}, {HeadTint::drifting, false}, {HeadTint::slouching, false},
                          {HeadTint::idle, true}, {HeadTint::upright, true}};
    QImage sheet(328 * 5, 256 * 2, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 5; ++column) {
            HeadStage stage = playerStage();
            stage.tint = looks[column].tint;
            stage.isFaded = looks[column].faded;
            stage.camera = HeadCamera::threeQuarter;
            HeadStageView& view = show(stage, 16, true, row == 1);
            framesOver(view, 0.05);
            const QImage image = picture(view);
            const QColor middle = image.pixelColor(165, 95);
            const QColor side = image.pixelColor(20, 60);
            // The differences in lightness and hue are added, so a figure can stand out by either
            // one or by both together. Qt gives a hue of -1 for a grey, which has none.
            EXPECT_GT(std::abs(middle.lightness() - side.lightness()) + std::abs(middle.hue() - side.hue()), 30)
                << "a figure in the middle, column " << column << " row " << row;
            painter.drawImage(column * 328, row * 256, image);
        }
    }
    painter.end();
    sheet.save(QStringLiteral(NULVA_TEST_OUTPUT "/head-stage-looks.png"));
}

} // namespace
} // namespace nulva
