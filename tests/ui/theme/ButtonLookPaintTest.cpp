// The buttons as drawn, checked against the button-look table: for each style and state the
// fill a point of the shape shows, the shrink of a pressed icon button and pressable area.
#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include "tests/ui/theme/StyleTestSupport.h"
#include "ui/style/ButtonLook.h"
#include "ui/theme/ButtonPainting.h"
#include "ui/theme/NulvaIconButton.h"
#include "ui/theme/NulvaPrimaryButton.h"
#include "ui/theme/NulvaSecondaryButton.h"
#include "ui/theme/NulvaTertiaryButton.h"
#include "ui/theme/PressableArea.h"
#include "ui/theme/Theme.h"

namespace nulva {
namespace {

// background under color at alpha.
QColor over(const QColor& background, const QColor& color, double alpha)
{
    // The alpha inside color is dropped; only the alpha argument decides how much of it covers the
    // background.
    return ButtonPainting::mix(background, QColor(color.red(), color.green(), color.blue()), alpha);
}

int distance(const QColor& a, const QColor& b)
{
    // The largest difference of a single channel: (10, 20, 30) against (12, 19, 30) gives 2.
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

TEST(ButtonLookPaintTest, TextButtonsDrawTheTablesFillInEveryState)
{
    // Stays alive until the test ends, so it covers each button made in the loops.
    test::ReducedMotion reduced;
    const QColor background = Theme::color(ThemeColor::background, false);
    // The flags stand for enabled, hovering and pressed, in that order. Pressed rows also hover,
    // as a real press would.
    const struct {
        const char* name;
        ButtonState state;
    } states[] = {
        {"rest", {true, false, false}},
        {"hovered", {true, true, false}},
        {"pressed", {true, true, true}},
        {"disabled", {false, false, false}},
        {"disabled under the pointer", {false, true, false}},
    };
    for (const ButtonStyle style : {ButtonStyle::primary, ButtonStyle::secondary, ButtonStyle::tertiary}) {
        for (const auto& row : states) {
            SCOPED_TRACE(testing::Message() << int(style) << " " << row.name);
            // A new host for each style and state, so no hover or press carries over. It paints a
            // known background, against which translucent fills can be worked out.
            QWidget host;
            QPalette palette = host.palette();
            palette.setColor(QPalette::Window, background);
            host.setPalette(palette);
            host.setAutoFillBackground(true);
            auto* layout = new QVBoxLayout(&host);
            // Without margins the button starts at the host's origin, so button coordinates can be
            // used directly in the host's picture.
            layout->setContentsMargins(0, 0, 0, 0);
            NulvaTextButton* button = nullptr;
            switch (style) {
            case ButtonStyle::primary:
                button = new NulvaPrimaryButton("Calibrate", &host);
                break;
            case ButtonStyle::secondary:
                button = new NulvaSecondaryButton("Open settings", &host);
                break;
            default:
                button = new NulvaTertiaryButton("Not now", &host);
                break;
            }
            layout->addWidget(button);
            // The pointer stays away unless the row puts it over the button.
            QCursor::setPos(-1000, -1000);
            host.show();
            test::settle(button);
            // The state is changed only after the button has been shown and settled, so the test
            // covers the change and not just a first paint.
            button->setEnabled(row.state.enabled);
            if (row.state.hovering)
                test::hover(*button, true);
            if (row.state.pressed)
                QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
            // Lets the new state finish drawing before the look and the pixels are read.
            test::settle(button);
            // The table's entry serves twice: the button must report the same look, and the pixels
            // must match the colours worked out from it.
            const ButtonLook look = ButtonLook::of(style, row.state);
            EXPECT_EQ(button->look(), look);

            // A point of the fill left of the label, away from the border.
            const QImage drawn = host.grab().toImage();
            const QColor seen = drawn.pixelColor(3, button->height() / 2);
            // A look without a fill must leave the background visible. With a fill, its own alpha
            // and the look's opacity multiply: 0.5 and 0.5 would cover a quarter of the
            // background.
            QColor expected = background;
            if (const auto fill = ButtonPainting::fill(look, button))
                expected = over(background, *fill, fill->alphaF() * look.opacity);
            // Two steps per channel leave room for rounding when colours are blended.
            EXPECT_LE(distance(seen, expected), 2) << seen.name().toStdString() << " " << expected.name().toStdString();
            if (look.border) {
                // The middle of the top row lies on the border and clear of the rounded corners.
                const QColor edge = drawn.pixelColor(button->width() / 2, 0);
                EXPECT_LE(distance(edge, over(background, Theme::color(*look.border, false), look.opacity)), 2);
            }
            EXPECT_EQ(button->cursor().shape(), row.state.enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
            // Ends the press while the button still exists, before the host destroys it.
            if (row.state.pressed)
                QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        }
    }
    // The pointing hand must come from each button's own cursor, not from an application-wide
    // override that would outlast the button.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(ButtonLookPaintTest, IconButtonShrinksAtOnceAndPressableEases)
{
    NulvaIconButton icon("gearshape", 28, 15, ThemeColor::secondaryText, ThemeColor::primaryText);
    icon.show();
    // The centre of the 28 by 28 button, well inside its round target.
    QTest::mousePress(&icon, Qt::LeftButton, Qt::NoModifier, QPoint(14, 14));
    // No animation: the look is there before any event runs.
    EXPECT_DOUBLE_EQ(icon.look().scale, 0.92);
    QTest::mouseRelease(&icon, Qt::LeftButton, Qt::NoModifier, QPoint(14, 14));
    EXPECT_DOUBLE_EQ(icon.look().scale, 1.0);

    // Here the scale moves over time, so it is read once right after the press and again after
    // settling.
    PressableArea area;
    area.contentLayout()->addWidget(new QLabel("A large card"));
    area.show();
    QTest::mousePress(&area, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_DOUBLE_EQ(area.scale(), 1.0); // it eases there
    // Runs the easing to its end; only then is the pressed scale reached exactly.
    test::settle(&area);
    EXPECT_DOUBLE_EQ(area.scale(), 0.985);
    QTest::mouseRelease(&area, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // The way back eases too, so the full size is checked after settling again.
    test::settle(&area);
    EXPECT_DOUBLE_EQ(area.scale(), 1.0);
}

} // namespace
} // namespace nulva
