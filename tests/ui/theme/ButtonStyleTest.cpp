/*
 * Checks the primary button's size, fill, hover and cursor, the icon button's round target and the
 * divider's single line. Colours are read from a grab of the widget, and hover is set by sending
 * the event directly, so the real pointer isn't needed. Several checks rest on hover being
 * remembered while a button is disabled: its look goes away, then returns on enabling without
 * another event.
 */
#include <gtest/gtest.h>

#include <QBoxLayout>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>

#include "ui/theme/NulvaDivider.h"
#include "ui/theme/NulvaIconButton.h"
#include "ui/theme/NulvaPrimaryButton.h"
#include "ui/theme/Theme.h"

namespace nulva {
namespace {

QColor pixel(QWidget& widget, int x, int y)
{
    // grab renders the widget even when it was never shown. The image is in device pixels, so the
    // logical point is scaled: at a ratio of 2, (4, 16) reads (8, 32).
    const QImage image = widget.grab().toImage();
    return image.pixelColor(x * image.devicePixelRatio(), y * image.devicePixelRatio());
}

void hover(QWidget& widget, bool on)
{
    QEvent event(on ? QEvent::HoverEnter : QEvent::HoverLeave);
    // sendEvent delivers before it returns, so the caller can check the result at once.
    QCoreApplication::sendEvent(&widget, &event);
}

TEST(ButtonStyleTest, PrimaryIsAsWideAsItsLabelUnlessFullWidth)
{
    QWidget host;
    host.setFixedWidth(300);
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* button = new NulvaPrimaryButton("Calibrate now", &host);
    // The alignment keeps the button at its preferred width; without it the layout would stretch
    // it across the 300.
    layout->addWidget(button, 0, Qt::AlignLeft);
    host.show();
    layout->activate();

    // Measured in the label font, then 24 is added for both sides together: a label 90 wide needs
    // a button of 114.
    const int label = QFontMetrics(Theme::labelFont()).horizontalAdvance("Calibrate now");
    EXPECT_FALSE(button->isFullWidth());
    EXPECT_EQ(button->width(), label + 24);
    EXPECT_GE(button->height(), 32);

    // Full width needs the alignment cleared as well, or the layout would go on limiting the
    // button to its preferred width.
    layout->setAlignment(button, Qt::Alignment());
    button->setFullWidth(true);
    layout->activate();
    EXPECT_EQ(button->width(), 300);
    EXPECT_GE(button->height(), 32);
}

TEST(ButtonStyleTest, PrimaryFillByStateAndHoverOnlyWhenEnabled)
{
    NulvaPrimaryButton button("Resume");
    // There is no layout here, so the button has to be given its size before a grab.
    button.resize(button.sizeHint());
    const QColor green = Theme::color(ThemeColor::green, false);
    // A point of the fill left of the text.
    EXPECT_EQ(pixel(button, 4, button.height() / 2).rgb(), green.rgb());

    hover(button, true);
    EXPECT_TRUE(button.showsHover());
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);

    button.setEnabled(false);
    // The pointer is still known to be over the button; only the look is held back.
    EXPECT_TRUE(button.isHovering());
    EXPECT_FALSE(button.showsHover());
    EXPECT_EQ(button.cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(pixel(button, 4, button.height() / 2).rgb(), Theme::color(ThemeColor::track, false).rgb());

    // Enabled again under the pointer: the hover look comes back at once, with no new event.
    button.setEnabled(true);
    EXPECT_TRUE(button.showsHover());
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(pixel(button, 4, button.height() / 2).rgb(), brightened(green, 0.05).rgb());

    // Leaving clears the remembered hover, so the look goes even though the button is enabled.
    hover(button, false);
    EXPECT_FALSE(button.showsHover());
}

TEST(ButtonStyleTest, BrightenedRaisesEachComponent)
{
    const QColor raised = brightened(QColor(0x1B, 0xB2, 0x7A), 0.05);
    // 0x1B is 27, so red goes from about 0.106 to 0.156. The step is added to the component, not
    // multiplied with it.
    EXPECT_NEAR(raised.redF(), 0x1B / 255.0 + 0.05, 1e-3);
    EXPECT_NEAR(raised.greenF(), 0xB2 / 255.0 + 0.05, 1e-3);
    EXPECT_NEAR(raised.blueF(), 0x7A / 255.0 + 0.05, 1e-3);
    // White is already at the top: components stop at 1 and don't overflow.
    EXPECT_EQ(brightened(Qt::white, 0.05), QColor(Qt::white));
}

TEST(ButtonStyleTest, IconButtonIsARoundTargetOfItsSide)
{
    NulvaIconButton button("xmark", 28, 13, ThemeColor::secondaryText, ThemeColor::primaryText);
    EXPECT_EQ(button.size(), QSize(28, 28));
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
    button.show();

    // The corner lies outside the circle.
    QMouseEvent cornerPress(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                            Qt::NoModifier);
    // (1, 1) is about 18 from the centre at (14, 14), beyond the radius of 14, so the press must
    // not take hold.
    QCoreApplication::sendEvent(&button, &cornerPress);
    EXPECT_FALSE(button.isDown());
    // click() carries no position, so the round shape doesn't stop it. The count of 1 also shows
    // the corner press added none.
    button.click();
    EXPECT_EQ(clicks, 1);

    // Hovered: the raised circle shows behind the symbol.
    EXPECT_NE(pixel(button, 14, 2).rgb(), Theme::color(ThemeColor::surfaceRaised, false).rgb());
    // Disabling and enabling again must keep the hover. The point (14, 2) is 12 above the centre:
    // inside the circle but clear of the symbol.
    hover(button, true);
    button.setEnabled(false);
    button.setEnabled(true);
    EXPECT_EQ(pixel(button, 14, 2).rgb(), Theme::color(ThemeColor::surfaceRaised, false).rgb());
}

TEST(ButtonStyleTest, DividerIsOneHairline)
{
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* divider = new NulvaDivider(&host);
    layout->addWidget(divider);
    // The host is one pixel high, so the divider has to accept that height and fill the whole
    // width.
    host.resize(200, 1);
    host.show();
    layout->activate();
    EXPECT_EQ(divider->size(), QSize(200, 1));
    EXPECT_EQ(pixel(*divider, 100, 0).rgb(), Theme::color(ThemeColor::hairline, false).rgb());
}

} // namespace
} // namespace nulva
