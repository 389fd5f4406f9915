/*
 * Exercises the style kit's shapes, springs, controls, rows, windows and icon, mostly by rendering
 * a widget and comparing single pixels with theme colours. pixelOf() takes the picture,
 * themedRgb() gives the expected colour, and Host puts a known ground behind controls that leave
 * parts clear. After a hover or a key press, test::settle() lets the animations finish before a
 * pixel is read, and test::ReducedMotion keeps that wait short. Tests that swap an
 * application-wide object, such as the main bundle, put the previous one back.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QBoxLayout>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainterPath>
#include <QTemporaryDir>
#include <QTest>

#include "platform/foundation/Bundle.h"
#include "tests/ui/theme/StyleTestSupport.h"

#include "ui/theme/AnimatedValue.h"
#include "ui/theme/AppIconImage.h"
#include "ui/theme/ContinuousCorners.h"
#include "ui/theme/EscClosableWindow.h"
#include "ui/theme/NulvaCard.h"
#include "ui/theme/NulvaDivider.h"
#include "ui/theme/NulvaDropdown.h"
#include "ui/theme/NulvaSwitch.h"
#include "ui/theme/NulvaTextField.h"
#include "ui/theme/NulvaToggleRow.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeGround.h"

namespace nulva {
namespace {

// x and y are widget coordinates; the image may be denser. At a device pixel ratio of 2, the point
// (100, 60) is read at (200, 120). Each call renders the widget and its children afresh, so a
// changed state shows without a repaint in between.
QRgb pixelOf(QWidget& widget, int x, int y)
{
    const QImage image = widget.grab().toImage();
    return image.pixelColor(int(x * image.devicePixelRatio()), int(y * image.devicePixelRatio())).rgb();
}

QRgb themedRgb(ThemeColor role)
{
    return Theme::color(role, false).rgb();
}

// Distance of two colours, channel by channel.
int distance(QRgb a, QRgb b)
{
    // The largest difference counts, not the sum: (10, 20, 30) and (12, 50, 30) are 30 apart.
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// A host window of the background colour, so that what a control leaves clear shows it.
class Host : public QWidget {
public:
    Host()
    {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, Theme::color(ThemeColor::background, false));
        setPalette(palette);
        // Makes Qt fill the widget with the Window colour set above before the children paint.
        setAutoFillBackground(true);
    }
};

void click(QWidget& widget, QPoint at)
{
    QTest::mouseClick(&widget, Qt::LeftButton, Qt::NoModifier, at);
}

TEST(ContinuousCornersTest, ShapeInsideItsRectSymmetricAndSquareWithoutRadius)
{
    const QRectF rect(10, 20, 120, 48);
    const QPainterPath path = ContinuousCorners::path(rect, 16);
    EXPECT_TRUE(rect.contains(path.boundingRect()));
    // Equal, not just contained: the outline has to touch all four sides of the rectangle.
    EXPECT_EQ(path.boundingRect(), rect);
    // Mirrored left-right and top-bottom.
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPointF p = path.elementAt(i);
        // Reflection across the vertical centre line: between 10 and 130, x = 26 goes to 10 + 130
        // - 26 = 114.
        const QPointF mirroredX(rect.left() + rect.right() - p.x(), p.y());
        const QPointF mirroredY(p.x(), rect.top() + rect.bottom() - p.y());
        // A mirrored point can fall right on the outline, where rounding decides what contains()
        // says. Touching a square 0.02 wide around it counts as well.
        EXPECT_TRUE(path.contains(mirroredX) || path.intersects(QRectF(mirroredX - QPointF(0.01, 0.01), QSizeF(0.02, 0.02))));
        EXPECT_TRUE(path.contains(mirroredY) || path.intersects(QRectF(mirroredY - QPointF(0.01, 0.01), QSizeF(0.02, 0.02))));
    }
    // The very corner is cut away; the middle of each edge is on the shape.
    EXPECT_FALSE(path.contains(rect.topLeft() + QPointF(1, 1)));
    EXPECT_TRUE(path.contains(QPointF(rect.center().x(), rect.top() + 0.5)));
    EXPECT_TRUE(path.contains(QPointF(rect.left() + 0.5, rect.center().y())));
    // Radius 0 (or less): the rectangle.
    QPainterPath square;
    square.addRect(rect);
    // Paths compare element by element, so the same points in the same order as addRect() are
    // expected, not merely the same area.
    EXPECT_EQ(ContinuousCorners::path(rect, 0), square);
    EXPECT_EQ(ContinuousCorners::path(rect, -3), square);
    // A radius past half the height makes a capsule, still inside.
    EXPECT_EQ(ContinuousCorners::path(rect, 500).boundingRect(), rect);
}

TEST(AnimatedValueTest, SpringsSettleOnTheirTargetsAndReduceMotionTakesOneMillisecond)
{
    // Settle times of the two springs: ln(1000) / (ζ · 2π / response).
    EXPECT_EQ(AnimatedValue::settleMilliseconds(AnimatedValue::Spring::gentle), 611);
    // ln(1000) stands for a swing that has shrunk to a thousandth. For the 611 ms above, the decay
    // rate is about 11.3 per second: 6.908 / 11.3 = 0.611 s.
    EXPECT_EQ(AnimatedValue::settleMilliseconds(AnimatedValue::Spring::quick), 453);
    for (const auto spring : {AnimatedValue::Spring::gentle, AnimatedValue::Spring::quick}) {
        const QEasingCurve curve = AnimatedValue::curve(spring);
        // Both ends must be exact. At the settle time the decay alone can still be off by up to a
        // thousandth, and an animation ending there would miss its target.
        EXPECT_EQ(curve.valueForProgress(0), 0);
        EXPECT_EQ(curve.valueForProgress(1), 1);
        double peak = 0;
        for (int i = 0; i <= 100; ++i)
            peak = std::max(peak, curve.valueForProgress(i / 100.0));
        // Underdamped: a slight overshoot, under 1 %.
        EXPECT_GT(peak, 1.0);
        EXPECT_LT(peak, 1.01);
    }
    // Asked once before and once after Reduce Motion goes on, which shows that the setting is
    // looked up per call and not kept from the first one.
    EXPECT_EQ(AnimatedValue::duration(120), 120);
    test::ReducedMotion reduced;
    EXPECT_EQ(AnimatedValue::duration(120), 1);
    QObject owner;
    AnimatedValue value(&owner, 0.0, nullptr);
    value.springTo(1.0, AnimatedValue::Spring::gentle);
    QElapsedTimer timer;
    timer.start();
    // The animation needs a running event loop, which qWait() provides. The exact comparison works
    // because the curve ends on exactly 1; the 2000 ms bound turns a value that never arrives into
    // a failure instead of a hang.
    while (value.value() != 1.0 && timer.elapsed() < 2000)
        QTest::qWait(5);
    EXPECT_EQ(value.value(), 1.0);
}

TEST(AnimatedValueTest, TheLivelySpringsOvershootByTheirDamping)
{
    // Overshoot of an underdamped spring: e^(−ζπ / √(1 − ζ²)).
    const struct {
        AnimatedValue::Spring spring;
        int settle;
        // By the formula above, 0.205 belongs to a damping ζ of 0.45 and 0.095 to ζ = 0.6. The
        // last two rows share their damping and differ in settle time only, so they overshoot
        // alike at different speeds.
        double overshoot;
    } rows[] = {
        {AnimatedValue::Spring::pop, 611, 0.205},
        {AnimatedValue::Spring::popBack, 641, 0.095},
        {AnimatedValue::Spring::badge, 825, 0.095},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(AnimatedValue::settleMilliseconds(row.spring), row.settle);
        const QEasingCurve curve = AnimatedValue::curve(row.spring);
        EXPECT_EQ(curve.valueForProgress(0), 0);
        EXPECT_EQ(curve.valueForProgress(1), 1);
        double peak = 0;
        // Ten times finer than in the test above, because here the height of the peak is measured
        // to 0.002 and a coarse step could pass beside it.
        for (int i = 0; i <= 1000; ++i)
            peak = std::max(peak, curve.valueForProgress(i / 1000.0));
        EXPECT_NEAR(peak - 1, row.overshoot, 0.002) << row.settle;
    }
}

TEST(NulvaCardTest, SurfaceWithAHairlineOrTheStrongBorderAtIncreasedContrast)
{
    Host host;
    auto* card = new NulvaCard(12, &host);
    host.resize(200, 100);
    // Host has no layout, so the card is sized by hand to cover it fully; its edges are then rows
    // 0 and 99.
    card->resize(200, 100);
    card->contentLayout()->addWidget(new QLabel("content"));
    // The number given to the constructor becomes the margin on all four sides.
    EXPECT_EQ(card->contentLayout()->contentsMargins(), QMargins(12, 12, 12, 12));
    EXPECT_EQ(pixelOf(host, 100, 60), themedRgb(ThemeColor::surface));
    EXPECT_EQ(pixelOf(host, 100, 0), themedRgb(ThemeColor::hairline));
    EXPECT_EQ(pixelOf(host, 100, 99), themedRgb(ThemeColor::hairline));
    // Rounded: the very corner shows what lies behind the card.
    EXPECT_EQ(pixelOf(host, 0, 0), themedRgb(ThemeColor::background));
    card->setIncreasedContrast(true);
    EXPECT_EQ(pixelOf(host, 100, 0), themedRgb(ThemeColor::borderStrong));
    EXPECT_EQ(pixelOf(host, 0, 50), themedRgb(ThemeColor::borderStrong));
}

TEST(NulvaCardTest, DividerTakesTheBorderColourAtIncreasedContrast)
{
    NulvaDivider divider;
    divider.resize(100, 1);
    EXPECT_EQ(pixelOf(divider, 50, 0), themedRgb(ThemeColor::hairline));
    // One step weaker than the card: the divider goes to border, while the card's outline goes to
    // borderStrong.
    divider.setIncreasedContrast(true);
    EXPECT_EQ(pixelOf(divider, 50, 0), themedRgb(ThemeColor::border));
}

TEST(NulvaTextFieldTest, LeadingSymbolOnlyWhenGiven)
{
    NulvaTextField plain(Theme::bodyFont());
    NulvaTextField withSymbol(Theme::bodyFont(), "globe");
    for (NulvaTextField* field : {&plain, &withSymbol}) {
        field->resize(240, field->sizeHint().height());
        field->show();
        field->layout()->activate();
        EXPECT_EQ(field->height(), 32);
        EXPECT_GE(field->minimumSizeHint().height(), 32);
        // Row 0 is the outline. The point (4, 16) lies inside it but left of the symbol, which
        // starts at 8, so it shows the bare ground in both fields.
        EXPECT_EQ(pixelOf(*field, 120, 0), themedRgb(ThemeColor::border));
        EXPECT_EQ(pixelOf(*field, 4, 16), themedRgb(ThemeColor::background));
    }
    // No gap for a symbol that is not there.
    EXPECT_EQ(plain.lineEdit()->x(), NulvaTextField::padding);
    EXPECT_TRUE(plain.symbolRect().isEmpty());
    EXPECT_EQ(withSymbol.lineEdit()->x(), NulvaTextField::padding + NulvaTextField::symbolSize + NulvaTextField::spacing);
    // Centred in the height of 32: (32 - 12) / 2 = 10.
    EXPECT_EQ(withSymbol.symbolRect(), QRectF(8, 10, 12, 12));
    // The symbol is drawn in the tertiary colour.
    const QImage drawn = withSymbol.grab().toImage();
    // The thin strokes are smoothed, so few pixels carry the pure colour. Those within 24 on each
    // channel count, and more than 6 of the 144 in the symbol's square are enough.
    int inked = 0;
    for (int y = 10; y < 22; ++y) {
        for (int x = 8; x < 20; ++x)
            inked += distance(drawn.pixelColor(x, y).rgb(), themedRgb(ThemeColor::tertiaryText)) < 24;
    }
    EXPECT_GT(inked, 6);
}

TEST(NulvaDropdownTest, FaceAndChecksFollowTheSelection)
{
    // Two options share the value "dark", to pin down which of them the face and the check mark
    // take.
    NulvaDropdown dropdown({{QString("light"), "Light"}, {QString("dark"), "Dark"}, {QString("dark"), "Dark again"}},
                           QString("dark"));
    EXPECT_EQ(dropdown.faceTitle(), "Dark");
    const auto actions = dropdown.menu()->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_FALSE(actions[0]->isChecked());
    EXPECT_TRUE(actions[1]->isChecked());
    EXPECT_FALSE(actions[2]->isChecked()); // only the first equal option

    // A selection no option has: an empty face, nothing checked, the face only padding and chevron.
    dropdown.setSelection(QString("sepia"));
    EXPECT_EQ(dropdown.faceTitle(), QString());
    for (QAction* action : actions)
        EXPECT_FALSE(action->isChecked());
    EXPECT_EQ(dropdown.sizeHint().width(), 12 + 4 + 10 + 12);
    EXPECT_EQ(dropdown.sizeHint().height(), 32);

    // Choosing writes the value, also the one already selected; the caller decides what stays.
    std::vector<QVariant> chosen;
    // Collects what the dropdown reports. The setSelection() call that follows leaves no entry:
    // only the two triggers do, so setting the selection from code cannot loop back to the caller.
    QObject::connect(&dropdown, &NulvaDropdown::chosen, [&](const QVariant& value) { chosen.push_back(value); });
    dropdown.setSelection(QString("light"));
    actions[0]->trigger();
    EXPECT_TRUE(actions[0]->isChecked());
    // Qt flips a checkable action when it is triggered, so this one would stay checked unless the
    // dropdown set the marks back to its selection, which is still "light".
    actions[1]->trigger(); // the caller does not take it
    EXPECT_EQ(chosen, (std::vector<QVariant>{QString("light"), QString("dark")}));
    EXPECT_TRUE(actions[0]->isChecked());
    EXPECT_FALSE(actions[1]->isChecked());
}

TEST(NulvaDropdownTest, HoverRaisesTheFaceOnlyWhileEnabled)
{
    test::ReducedMotion reduced;
    NulvaDropdown dropdown({{1, "One"}, {2, "Two"}}, 1);
    dropdown.resize(dropdown.sizeHint());
    // x = 3 lies in the padding of 12 left of the title, so the sample meets the face and no text.
    EXPECT_EQ(pixelOf(dropdown, 3, 16), themedRgb(ThemeColor::track));
    EXPECT_EQ(pixelOf(dropdown, dropdown.width() / 2, 0), themedRgb(ThemeColor::border));
    test::hover(dropdown, true);
    test::settle(&dropdown);
    EXPECT_EQ(pixelOf(dropdown, 3, 16), themedRgb(ThemeColor::surfaceRaised));
    EXPECT_EQ(pixelOf(dropdown, dropdown.width() / 2, 0), themedRgb(ThemeColor::borderStrong));
    EXPECT_EQ(dropdown.cursor().shape(), Qt::PointingHandCursor);
    // Disabled with the pointer still inside: no leave event is sent, yet face and cursor must
    // fall back at once.
    dropdown.setEnabled(false);
    EXPECT_EQ(pixelOf(dropdown, 3, 16), themedRgb(ThemeColor::track));
    EXPECT_EQ(dropdown.cursor().shape(), Qt::ArrowCursor);
}

TEST(NulvaSwitchTest, TrackKnobKeyboardAndAccessibility)
{
    test::ReducedMotion reduced;
    NulvaSwitch toggle;
    EXPECT_EQ(toggle.size(), QSize(34, 20));
    // A knob of 16 with 2 around it in a height of 20. Off, it ends at x = 18, so the sample at x
    // = 30 meets the track.
    EXPECT_EQ(toggle.knobRect(), QRectF(2, 2, 16, 16));
    EXPECT_EQ(pixelOf(toggle, 30, 10), themedRgb(ThemeColor::track));
    // The rim and the green as marks: at least 3:1 on the ground the switch stands on, the
    // window's or a card's.
    NulvaCard card(12);
    auto* carded = new NulvaSwitch(&card);
    for (const NulvaSwitch* on : {static_cast<const NulvaSwitch*>(&toggle), static_cast<const NulvaSwitch*>(carded)}) {
        const QColor ground = Theme::color(on == carded ? ThemeColor::surface : ThemeColor::background, false);
        // The ground is found from where the switch sits: surface for the one inside the card,
        // background for the one without a parent. The mark colours are measured against that same
        // ground.
        EXPECT_EQ(Theme::color(ThemeGround::of(on), false), ground);
        for (const ThemeColor role : {ThemeColor::border, ThemeColor::green})
            EXPECT_GE(Theme::contrastRatio(Theme::markColor(role, on), ground), 3.0) << int(role);
    }
    // Expected colours come from markColor() for this very switch, since a mark's colour depends
    // on the ground under it and not on the role alone.
    const QRgb rim = Theme::markColor(ThemeColor::border, &toggle).rgb();
    const QRgb green = Theme::markColor(ThemeColor::green, &toggle).rgb();
    EXPECT_EQ(pixelOf(toggle, 17, 0), rim);
    toggle.show();
    toggle.setFocus();
    QTest::keyClick(&toggle, Qt::Key_Space);
    test::settle(&toggle);
    EXPECT_TRUE(toggle.isChecked());
    // On, the knob rests 2 from the right end: 34 - 2 - 16 = 16. That leaves x = 4 on the track
    // and puts x = 24 in the middle of the knob.
    EXPECT_EQ(toggle.knobRect(), QRectF(16, 2, 16, 16));
    EXPECT_EQ(pixelOf(toggle, 4, 10), green);
    EXPECT_EQ(pixelOf(toggle, 17, 0), green); // no border when on
    EXPECT_EQ(pixelOf(toggle, 24, 10), themedRgb(ThemeColor::knob));
    // Qt keeps and frees the interface, so the test does not delete it.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&toggle);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::CheckBox);
    EXPECT_TRUE(accessible->state().checked);
}

TEST(NulvaSwitchTest, DisabledAtFortyFivePercent)
{
    QWidget host;
    host.setAutoFillBackground(true);
    QPalette palette = host.palette();
    palette.setColor(QPalette::Window, Theme::color(ThemeColor::background, false));
    host.setPalette(palette);
    auto* toggle = new NulvaSwitch(&host);
    host.resize(34, 20);
    // The event loop does not run before the picture is taken, so the switch must show its new
    // state without waiting for an animation.
    toggle->setChecked(true);
    toggle->setEnabled(false);
    const QColor background = Theme::color(ThemeColor::background, false);
    const QColor green = Theme::markColor(ThemeColor::green, toggle);
    const QColor drawn = QColor::fromRgb(pixelOf(host, 4, 10));
    // The whole switch is blended over its ground at 45 %: a channel of 200 over 20 gives 0.45 *
    // 200 + 0.55 * 20 = 101. The margin of 2 is for rounding.
    EXPECT_NEAR(drawn.red(), 0.45 * green.red() + 0.55 * background.red(), 2);
    EXPECT_NEAR(drawn.green(), 0.45 * green.green() + 0.55 * background.green(), 2);
}

TEST(NulvaToggleRowTest, TheWholeRowClicksAndADisabledRowKeepsItsLayout)
{
    test::ReducedMotion reduced;
    NulvaToggleRow row("Pause when idle");
    row.resize(300, 24);
    row.show();
    row.layout()->activate();
    // The last column of a row 300 wide: the switch stands flush with the right edge.
    EXPECT_EQ(row.toggle()->geometry().right(), 299);
    EXPECT_EQ(row.toggle()->accessibleName(), "Pause when idle");
    int changes = 0;
    QObject::connect(&row, &NulvaToggleRow::toggled, [&changes] { ++changes; });
    click(row, QPoint(150, 12));          // the space between
    EXPECT_TRUE(row.isChecked());
    click(*row.label(), QPoint(5, 5));    // the label
    EXPECT_FALSE(row.isChecked());
    // Row and switch both react to clicks. If both handled this one, the state would flip twice
    // and the count would pass 3.
    click(*row.toggle(), QPoint(10, 10)); // the switch itself: once
    EXPECT_TRUE(row.isChecked());
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(row.cursor().shape(), Qt::PointingHandCursor);

    // Kept to show that disabling moves nothing.
    const QRect before = row.toggle()->geometry();
    row.setEnabled(false);
    click(row, QPoint(150, 12));
    EXPECT_TRUE(row.isChecked());
    EXPECT_EQ(row.toggle()->geometry(), before);
    EXPECT_EQ(row.cursor().shape(), Qt::ArrowCursor);
}

TEST(PointingHandTest, NoOverrideCursorAfterAnyHoverSequence)
{
    NulvaToggleRow row("Sound");
    NulvaDropdown dropdown({{1, "One"}}, 1);
    // The override cursor belongs to the whole application and would outlast the widget that set
    // it. Hover therefore ends here in ways other than a plain leave: by disabling first, then by
    // hiding with the pointer inside.
    for (QWidget* widget : std::initializer_list<QWidget*>{&row, &dropdown, row.toggle()}) {
        test::hover(*widget, true);
        widget->setEnabled(false);
        test::hover(*widget, false);
        widget->setEnabled(true);
        test::hover(*widget, true);
        widget->hide();
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
    QWidget* vanishing = new NulvaToggleRow("Gone");
    test::hover(*vanishing, true);
    // Deleted while hovered, so no leave event gives the widget a chance to tidy up.
    delete vanishing;
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Escape takes the close path, which the window may refuse.
TEST(EscClosableWindowTest, EscapeClosesUnlessTheWindowRefuses)
{
    // Counts the close requests and answers as told. Qt keeps a window open when its close event
    // is ignored.
    class Refusing final : public EscClosableWindow {
    public:
        bool refuse = true;
        int asked = 0;

    protected:
        void closeEvent(QCloseEvent* event) override
        {
            ++asked;
            if (refuse)
                event->ignore();
            else
                event->accept();
        }
    };
    Refusing window;
    window.show();
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(window.asked, 1);
    EXPECT_TRUE(window.isVisible());
    // With Shift held, Escape must not even ask: the count stays at 1.
    QTest::keyClick(&window, Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_EQ(window.asked, 1);
    window.refuse = false;
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(window.asked, 2);
    EXPECT_FALSE(window.isVisible());
}

TEST(AppIconImageTest, TheIconFillsItsSquare)
{
    Host host;
    auto* icon = new AppIconImage(64, &host);
    host.resize(64, 64);
    EXPECT_EQ(icon->size(), QSize(64, 64));
    EXPECT_EQ(icon->drawing(), "AppIcon");
    EXPECT_EQ(icon->drawingRect(), QRectF(0, 0, 64, 64));
    // The gradient runs from lime at the top left to green at the bottom right; the rounded
    // corner leaves the very corner to what lies behind.
    const QColor topLeft = QColor::fromRgb(pixelOf(host, 14, 14));
    // Mirrors the first sample across the centre, 64 - 14 = 50. Only the order of the channels is
    // compared, so the exact shades of the gradient may change.
    const QColor bottomRight = QColor::fromRgb(pixelOf(host, 50, 50));
    EXPECT_GT(topLeft.red(), bottomRight.red());
    EXPECT_LT(topLeft.blue(), bottomRight.blue());
    EXPECT_EQ(pixelOf(host, 0, 0), themedRgb(ThemeColor::background));
}

TEST(AppIconImageTest, WithoutTheIconTheGlyphIsInsetByAFifth)
{
    // A resource directory holding the glyph but no app icon, which brings out the fallback. The
    // copy is made before setMain(), because Bundle::main() answers with the temporary bundle
    // afterwards.
    QTemporaryDir resources;
    ASSERT_TRUE(QFile::copy(QString::fromStdString((platform::Bundle::main().resourceDir() / "BrandGlyph.svg").string()),
                            resources.filePath("BrandGlyph.svg")));
    platform::Bundle bundle(resources.path().toStdString());
    // setMain() is given the address of a local object and returns the one it replaces, which has
    // to be put back before the local goes away.
    platform::Bundle* previous = platform::Bundle::setMain(&bundle);
    Host host;
    auto* glyph = new AppIconImage(64, &host);
    host.resize(64, 64);
    EXPECT_EQ(glyph->drawing(), "BrandGlyph");
    // A fifth of 64 is 12.8 on each side, which leaves 64 - 2 * 12.8 = 38.4.
    EXPECT_EQ(glyph->drawingRect(), QRectF(12.8, 12.8, 38.4, 38.4));
    EXPECT_EQ(glyph->size(), QSize(64, 64));
    // Nothing drawn in the inset margin, something inside it.
    int inside = 0;
    // Row and column 11 end at 12, just short of the glyph's edge at 12.8, and must stay empty
    // along their full length. Row 32 runs through the middle and has to meet some ink.
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(pixelOf(host, i, 11), themedRgb(ThemeColor::background));
        EXPECT_EQ(pixelOf(host, 11, i), themedRgb(ThemeColor::background));
        inside += pixelOf(host, i, 32) != themedRgb(ThemeColor::background);
    }
    EXPECT_GT(inside, 0);
    platform::Bundle::setMain(previous);
    // With the glyph gone too, neither drawing is found: the name is empty and nothing is drawn.
    QDir(resources.path()).remove("BrandGlyph.svg");
    platform::Bundle empty(resources.path().toStdString());
    previous = platform::Bundle::setMain(&empty);
    AppIconImage nothing(64);
    EXPECT_EQ(nothing.drawing(), QString());
    EXPECT_TRUE(nothing.drawingRect().isEmpty());
    platform::Bundle::setMain(previous);
}

} // namespace
} // namespace nulva
