/*
 * Tests the veil view by painting it into images in memory and reading pixels, rectangles and
 * coverage back, then tests the window and the controller that own such views. The view tests
 * share one path: makeView() builds a 1440 x 900 view, applyCoverage() sets how much of it the
 * curtain takes, and drawn() paints the result. A default VeilAnimation must land at once, so
 * those checks read straight after the call, while timed moves are waited for with spinUntil().
 * The last test uses the controller on a virtual clock and counts the veil windows present after
 * each advance.
 */
#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QVariant>
#include <QWidget>

#include "nudges/ScreenVeilController.h"
#include "nudges/VeilLayout.h"
#include "nudges/views/QtVeilWindowFactory.h"
#include "nudges/views/ScreenVeilView.h"
#include "nudges/views/ScreenVeilWindow.h"
#include "nudges/views/VeilHint.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "tests/nudges/VeilRig.h"
#include "tests/nudges/views/VeilWindowsOnScreen.h"
#include "tests/support/qt/SpinUntil.h"
#include "ui/theme/Theme.h"

namespace nulva {
namespace {

using test::spinUntil;
using test::veilWindows;

constexpr int width = 1440;
constexpr int height = 900;

// The view is sized but not shown, so tests can measure and paint it without a window on screen.
// The flag picks the opaque form, whose outline is cut to the curtain.
std::unique_ptr<ScreenVeilView> makeView(bool opaque = false)
{
    auto view = std::make_unique<ScreenVeilView>(opaque);
    view->resize(width, height);
    return view;
}

// Calls paint() directly on an image that starts fully transparent, so a pixel the view leaves
// alone reads alpha 0. The painter is ended before the image is handed back, as an image must not
// be passed on while it is still being painted.
QImage drawn(const ScreenVeilView& view)
{
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    view.paint(painter, view.rect());
    painter.end();
    return image;
}

// What the shade should be at row y for a curtain whose top is at top: it moves, never stretches.
double shadeAt(int y, int top)
{
    // Opacity begins at shadeOpacity times topShadeFactor on the curtain's top row and would reach
    // shadeOpacity a full height further down. With the top at 450, row 899 is (899 - 450) / 900,
    // just under half of the way, so a half-raised veil does not show the darkest part.
    const double a = ScreenVeilView::shadeOpacity;
    return a * ScreenVeilView::topShadeFactor + (a - a * ScreenVeilView::topShadeFactor) * double(y - top) / height;
}

TEST(ScreenVeilViewTest, GeometryFollowsTheCoverageOnA900HighScreen)
{
    const auto view = makeView();
    // The pill's size depends on the font and language, so it is read from the view and held only
    // to loose bounds: taller than 24 and more than twice as wide as high.
    const int hintHeight = view->hintSize().height();
    const int hintWidth = view->hintSize().width();
    EXPECT_GT(hintHeight, 24);
    EXPECT_GT(hintWidth, 2 * hintHeight);

    const struct {
        double coverage;
        int curtainTop;
        double hintOpacity;
    } cases[] = {
        {0.0, 900, 0},
        {0.12, 792, 0},
        {0.1201, 792, 1},
        {0.5, 450, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.coverage);
        // The curtain's top is the height less the covered part: 900 - 0.12 * 900 = 792, and
        // 0.1201 gives 791.91, which still rounds to 792. These two rows differ just in the hint,
        // which is hidden at 0.12 itself and fully in right above it.
        view->applyCoverage(c.coverage, VeilAnimation{});
        EXPECT_EQ(view->presentedCoverage(), c.coverage);
        EXPECT_EQ(view->curtainTop(), c.curtainTop);
        EXPECT_EQ(view->hintOpacity(), c.hintOpacity);
        const QRect hint = view->hintRect();
        EXPECT_EQ(hint.size(), view->hintSize()) << "fixed at first use";
        EXPECT_EQ(hint.top(), std::lround(VeilLayout::hintTop(height, c.coverage, hintHeight)));
        EXPECT_EQ(hint.left(), std::lround((width - hintWidth) / 2.0));
    }
    // At half the pill hangs 28 below the edge; low down it stays 24 above the bottom.
    view->applyCoverage(0.5, VeilAnimation{});
    // The second case is the lower limit at work: at 0.06 the curtain's top is 900 - 54 = 846, and
    // a pill hung 28 below it would start at 874 and run past row 876. QRect::bottom() is the last
    // row inside the rectangle, hence the + 1.
    EXPECT_EQ(view->hintRect().top(), 450 + 28);
    view->applyCoverage(0.06, VeilAnimation{});
    EXPECT_EQ(view->hintRect().bottom() + 1, height - 24);
}

// A language switch while the veil stands lays the pill out again in the new language, measured
// anew: drawn whole, and in the shape of an opaque window.
TEST(ScreenVeilViewTest, APillStandingThroughALanguageSwitchSpeaksTheNewOne)
{
    platform::Bundle& bundle = platform::Bundle::main();
    const std::string before = bundle.language();
    for (const bool opaque : {false, true}) {
        SCOPED_TRACE(opaque ? "opaque" : "translucent");
        // Set on every pass, because the pass before leaves the shared bundle in German and the
        // view has to start out in English.
        bundle.setLanguage("en");
        const auto view = makeView(opaque);
        view->applyCoverage(0.5, VeilAnimation{});
        const QSize english = view->hintSize();

        bundle.setLanguage("de");
        const QString german = QString::fromStdString(bundle.localizedString("veil.hint"));
        EXPECT_EQ(view->hintSize(), VeilHint(german, view->devicePixelRatioF()).size());
        // The pill is centred, so extra width is split between its two ends. More than two heights
        // of it puts more than one height on each side, and a point one height in from the German
        // right end then lies outside where the English pill was.
        ASSERT_GT(view->hintSize().width(), english.width() + 2 * english.height())
            << "the German hint is the longer";
        const QRect pill = view->hintRect();
        EXPECT_EQ(pill.size(), view->hintSize());
        // Past where the English pill ended, the German one is drawn and shaped.
        const QPoint beyond(pill.right() - pill.height(), pill.center().y());
        const QImage image = drawn(*view);
        // Tells the pill from the shade in the translucent pass: at this coverage the shade stays
        // near 0.53 at most, an alpha of about 135, well under 200.
        EXPECT_GT(qAlpha(image.pixel(beyond)), 200);
        if (opaque)
            EXPECT_TRUE(view->shape().contains(beyond));
        else
            image.save(QStringLiteral(NULVA_TEST_OUTPUT "/veil-view-relabelled.png"));
    }
    bundle.setLanguage(before);
}

TEST(ScreenVeilViewTest, DrawsAMovedShadeARedEdgeAndTheHint)
{
    const auto view = makeView();
    view->applyCoverage(0.5, VeilAnimation{});
    const QImage image = drawn(*view);

    EXPECT_EQ(image.pixelColor(20, 449).alpha(), 0) << "nothing above the curtain";
    const QColor red = Theme::color(ThemeColor::systemRed, false);
    // Column 20 is near the left side, away from the centred pill. The red edge takes the
    // curtain's first three rows, 450 to 452, and the shade starts at 453.
    for (int y = 450; y < 453; ++y)
        EXPECT_EQ(image.pixelColor(20, y).rgb(), red.rgb()) << "edge row " << y;
    EXPECT_NE(image.pixelColor(20, 453).rgb(), red.rgb());
    // The tolerance of 0.01 leaves room for 8-bit alpha, whose steps are 1 / 255, about 0.004. Red
    // has to be 0 since the shade is black at varying opacity.
    for (int y : {460, 700, 899}) {
        const QColor pixel = image.pixelColor(20, y);
        EXPECT_NEAR(pixel.alphaF(), shadeAt(y, 450), 0.01) << "row " << y;
        EXPECT_EQ(pixel.red(), 0);
    }
    // Half a screen up, the bottom is halfway along the shade: about 0.53.
    EXPECT_NEAR(image.pixelColor(20, 899).alphaF(), 0.527, 0.01);

    // The pill: dark green with white ink and nothing but the shade beside it.
    const QRect hint = view->hintRect();
    // Half a height in from the left clears a rounded end of up to that radius, and 3 rows down is
    // just inside the top.
    const QColor fill = image.pixelColor(hint.left() + hint.height() / 2, hint.top() + 3);
    EXPECT_GT(fill.green(), fill.red());
    int white = 0;
    for (int x = hint.left(); x < hint.right(); ++x) {
        const QColor pixel = image.pixelColor(x, hint.center().y());
        if (pixel.red() > 200 && pixel.green() > 200 && pixel.blue() > 200)
            ++white;
    }
    EXPECT_GT(white, 10) << "the arrow and the text";
    image.save(QStringLiteral(NULVA_TEST_OUTPUT "/veil-view-half.png"));

    // The dark appearance takes the dark red.
    view->setProperty(Theme::darkAppearanceProperty, true);
    // Nothing but the property changes between the two drawings, so the view has to look up the
    // appearance when it paints, not once when it is built.
    EXPECT_EQ(drawn(*view).pixelColor(20, 451).rgb(), Theme::color(ThemeColor::systemRed, true).rgb());
}

TEST(ScreenVeilViewTest, AtNothingNothingIsDrawn)
{
    const auto view = makeView();
    // Raised first, so that the test covers going back to nothing and not just a view that never
    // had a curtain.
    view->applyCoverage(0.3, VeilAnimation{});
    view->applyCoverage(0.0, VeilAnimation{});
    const QImage image = drawn(*view);
    // Samples a grid of 129 rows by 111 columns instead of all 1,296,000 pixels. ASSERT ends the
    // test at the first stray pixel, which spares thousands of repeated failures.
    for (int y = 0; y < height; y += 7) {
        for (int x = 0; x < width; x += 13)
            ASSERT_EQ(image.pixelColor(x, y).alpha(), 0) << x << ", " << y;
    }
}

TEST(ScreenVeilViewTest, AMoveStartsFromWhatIsDrawnAndTheSameTargetLeavesItAlone)
{
    const auto view = makeView();
    view->applyCoverage(0.5, VeilAnimation{0.18, VeilAnimation::Curve::linear});
    EXPECT_TRUE(view->isMoving());
    ASSERT_TRUE(spinUntil([&] { return view->presentedCoverage() > 0.1; }));
    // Taken while the curtain is still rising, as a floor for the check after the repeated call: a
    // move begun again from the bottom would drop below it.
    const double midway = view->presentedCoverage();

    // The tick repeats the coverage ten times a second: the move runs on.
    view->applyCoverage(0.5, VeilAnimation{0.18, VeilAnimation::Curve::linear});
    EXPECT_TRUE(view->isMoving());
    EXPECT_GE(view->presentedCoverage(), midway);
    ASSERT_TRUE(spinUntil([&] { return !view->isMoving(); }));
    EXPECT_EQ(view->presentedCoverage(), 0.5);
    EXPECT_EQ(view->hintOpacity(), 1.0);

    // A still view at its coverage is left untouched.
    view->applyCoverage(0.5, VeilAnimation{0.18, VeilAnimation::Curve::linear});
    EXPECT_FALSE(view->isMoving());

    // Down again from where it stands, with the hint fading out on the way.
    view->applyCoverage(0.1, VeilAnimation{0.18, VeilAnimation::Curve::easeOut});
    EXPECT_TRUE(view->isMoving());
    // Read right after the call, when the easing has hardly begun. A jump to the new target would
    // give 0.1 and fail the lower bound.
    EXPECT_LE(view->presentedCoverage(), 0.5);
    EXPECT_GT(view->presentedCoverage(), 0.3);
    // The target 0.1 is below the 0.12 at which the hint shows. Its fade is waited for along with
    // the move, as the two need not end together.
    ASSERT_TRUE(spinUntil([&] { return !view->isMoving() && view->hintOpacity() == 0.0; }));
    EXPECT_DOUBLE_EQ(view->presentedCoverage(), 0.1);
}

TEST(ScreenVeilViewTest, AnOpaqueViewIsShapedToTheCurtainAndHiddenWithoutOne)
{
    const auto view = makeView(true);
    view->orderFront();
    EXPECT_FALSE(view->isVisible()) << "an empty shape would show the whole window";

    view->applyCoverage(0.5, VeilAnimation{});
    // No second orderFront() is made: the view has to remember that it was ordered front and show
    // itself once there is a curtain to give it a shape.
    EXPECT_TRUE(view->isVisible());
    const QRegion mask = view->mask();
    // With the edge at 450, row 460 and the last row are in the shape and row 440 is not, so the
    // screen above the curtain stays uncovered.
    EXPECT_TRUE(mask.contains(QPoint(10, 460)));
    EXPECT_TRUE(mask.contains(QPoint(10, 899)));
    EXPECT_FALSE(mask.contains(QPoint(10, 440)));
    EXPECT_TRUE(mask.contains(view->hintRect().center()));
    const QImage image = drawn(*view);
    EXPECT_EQ(image.pixelColor(20, 700), Theme::black(1.0)) << "opaque below the edge";
    EXPECT_EQ(image.pixelColor(20, 451).rgb(), Theme::color(ThemeColor::systemRed, false).rgb());

    view->applyCoverage(0.0, VeilAnimation{});
    EXPECT_FALSE(view->isVisible());
}

TEST(ScreenVeilViewTest, TheWindowFloatsLetsInputThroughAndGoesWhenOrderedOut)
{
    const platform::ScreenInfo screen = test::screenAt(0, width, height);
    ScreenVeilWindow::Options options;
    bool styled = false;
    // The hook has to run inside the window's constructor, since it is checked straight after. It
    // writes to a local variable, which is declared before the window and so outlives it.
    options.applyAppearance = [&](QWidget*) { styled = true; };
    ScreenVeilWindow window(screen, options);
    ScreenVeilView* view = window.view();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(styled);
    EXPECT_TRUE(view->isWindow());
    const Qt::WindowFlags flags = view->windowFlags();
    for (Qt::WindowType flag : {Qt::FramelessWindowHint, Qt::WindowStaysOnTopHint, Qt::X11BypassWindowManagerHint,
                                Qt::WindowTransparentForInput, Qt::WindowDoesNotAcceptFocus})
        EXPECT_TRUE(flags.testFlag(flag)) << flag;
    // The type is compared under the mask, as Qt::Tool shares bits with other window types and a
    // plain flag test would also pass for some of those.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(view->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(view->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(view->geometry(), QRect(0, 0, width, height));

    window.orderFront();
    window.setCoverage(0.4, VeilAnimation{});
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(window.coverage(), 0.4);
    // From here the view pointer taken above must not be used: the window lets go of its view,
    // while its coverage stays readable. The second orderOut() below checks that a repeat with no
    // view left does no harm.
    window.orderOut();
    EXPECT_EQ(window.view(), nullptr);
    EXPECT_TRUE(veilWindows().empty());
    EXPECT_EQ(window.coverage(), 0.4);
    window.orderOut();
}

// The real controller on the desktop's windows (offscreen: no compositor, so opaque), over two
// screens, one of them empty: windows only while up or lifting, none left after the lift.
TEST(ScreenVeilViewTest, NoWindowIsLeftAfterALift)
{
    test::VeilRig rig;
    // The middle screen has width 0 and gets no window, which is why two windows are expected from
    // a list of three screens.
    rig.screens->list = {test::screenAt(0, 1280, 800), test::screenAt(1280, 0, 800), test::screenAt(1280, 1024, 768)};
    ScreenVeilController::Ports ports;
    ports.screens = rig.screens;
    ports.windows = std::make_shared<QtVeilWindowFactory>();
    // A plain pointer into the rig, which is declared before the controller and so is destroyed
    // after it.
    ports.telemetry = &rig.telemetry;
    auto scripted = std::make_unique<test::ScriptedVeilReadings>();
    ScreenVeilController veil(std::move(scripted), rig.settings, rig.meeting, std::move(ports));

    for (int episode = 0; episode < 2; ++episode) {
        veil.preview();
        const auto shown = veilWindows();
        ASSERT_EQ(shown.size(), 2u);
        for (ScreenVeilView* view : shown) {
            EXPECT_TRUE(view->isOpaque());
            // No virtual time has passed since preview(), yet coverage() must already give the
            // target.
            EXPECT_EQ(view->coverage(), 0.5);
        }
        // A preview stands for three seconds. At 3.05 the lift has begun and both windows are
        // still needed to draw it; at 3.55 it has to be over.
        rig.loop.advance(3.05);
        EXPECT_EQ(veilWindows().size(), 2u) << "lifting";
        rig.loop.advance(0.5);
        EXPECT_TRUE(veilWindows().empty());
    }
    // The message is logged once for the controller's life, not once per preview, while the
    // telemetry holds two events after the two previews.
    EXPECT_EQ(rig.count("No compositing manager: the screen veil is opaque below its edge"), 1u);
    EXPECT_EQ(rig.telemetry.events.size(), 2u);
}

} // namespace
} // namespace nulva
