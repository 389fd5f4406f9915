// A dropdown's open list and the help tooltips in the theme's font and colours, in both
// appearances; the pictures are left in the build folder (dropdown-open-*.png, tooltip-*.png).
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QToolTip>

#include "tests/support/qt/Pixels.h"
#include "ui/style/AppearanceMode.h"
#include "ui/theme/NulvaDropdown.h"
#include "ui/theme/NulvaMenuStyle.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeGround.h"
#include "ui/theme/ThemedToolTips.h"
#include "ui/theme/WrappedToolTip.h"

namespace nulva {
namespace {

// Pixels of image in rect near colour.
int countNear(const QImage& image, const QRect& rect, const QColor& colour, int tolerance)
{
    int count = 0;
    // Clipped to the image, so a rectangle reaching past the edge never reads a pixel outside it.
    const QRect inside = rect & image.rect();
    // QRect's bottom and right are the last pixels inside, hence the <= in both loops.
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += test::nearColour(image.pixelColor(x, y), colour, tolerance);
    }
    return count;
}

// The visible tooltip, or null if there is none.
QWidget* shownTip()
{
    for (QWidget* widget : QApplication::allWidgets()) {
        // Qt's tooltip widget is a private class, so it can only be recognised by its class name.
        // Hidden ones are passed over, since a tip may outlive its display.
        if (widget->inherits("QTipLabel") && widget->isVisible())
            return widget;
    }
    return nullptr;
}

TEST(NulvaDropdownMenu, OptionsInTheThemeWithACheckMarkOnTheSelectedOne)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        QWidget host;
        host.setProperty(Theme::darkAppearanceProperty, dark);
        // The value 2 is selected, which is the option at index 1 in the checks below.
        auto* dropdown = new NulvaDropdown({{1, "Automatic"}, {2, "Light"}, {3, "Dark"}}, 2, &host);
        host.show();
        QMenu* menu = dropdown->menu();
        // popup returns at once, unlike exec, so the test can go on while the menu is open.
        menu->popup(QPoint(0, 0));
        // Highlights the last option, not the selected one, so the raised ground and the check
        // mark are tested on different rows.
        menu->setActiveAction(menu->actions()[2]);
        QApplication::processEvents();
        const QImage image = menu->grab().toImage().convertToFormat(QImage::Format_RGB32);
        image.save(QStringLiteral(NULVA_TEST_OUTPUT_DIR "/dropdown-open-%1.png").arg(dark ? "dark" : "light"));

        EXPECT_EQ(menu->font().family(), Theme::bodyFont().family());
        EXPECT_EQ(menu->font().pixelSize(), Theme::bodyFont().pixelSize());
        const QColor ground = Theme::color(ThemeColor::background, dark);
        const QColor raised = Theme::color(ThemeColor::surfaceRaised, dark);
        // The check colour is the one chosen to read on the raised surface; its contrast there is
        // checked after the loop.
        const QColor check = ThemeGround::textColor(ThemeColor::accent, ThemeColor::surfaceRaised, dark);
        const QColor text = Theme::color(ThemeColor::primaryText, dark);
        const qreal ratio = image.devicePixelRatio();
        // Geometry is in logical pixels and the image in device pixels: at a ratio of 1.5, a row
        // at y 20 with height 30 becomes y 30 with height 45.
        const auto rowOf = [&](int index) {
            const QRect row = menu->actionGeometry(menu->actions()[index]);
            return QRect((row.topLeft() * ratio), row.size() * ratio);
        };
        // The strip where a check mark may stand, as high as the row and as wide as the mark.
        const auto checkColumn = [&](int index) {
            const QRect row = rowOf(index);
            return QRect(row.left() + int(NulvaMenuStyle::endPadding * ratio), row.top(),
                         int(NulvaMenuStyle::checkSize * ratio), row.height());
        };
        // The rest of the row to the right of the check column, so a mark is never counted as
        // title text.
        const auto titleArea = [&](int index) {
            const QRect row = rowOf(index);
            const int left = int((NulvaMenuStyle::endPadding + NulvaMenuStyle::checkColumn) * ratio);
            return QRect(row.left() + left, row.top(), row.width() - left, row.height());
        };
        for (int index = 0; index < 3; ++index) {
            const QRect row = rowOf(index);
            ASSERT_GE(row.height(), NulvaMenuStyle::rowHeight) << index;
            // The check mark stands only before the selected option; no box before the others.
            const QColor under = index == 2 ? raised : ground;
            // Two pixels in from the left edge there is neither mark nor text, only the row's
            // ground.
            EXPECT_TRUE(test::nearColour(image.pixelColor(row.left() + 2, row.center().y()), under, 2)) << index;
            // For the selected row more than 10 pixels must be near the check colour. For the
            // others each pixel of the strip must be plain ground, so even a faint empty box
            // fails.
            const QRect column = checkColumn(index);
            if (index == 1)
                EXPECT_GT(countNear(image, column, check, 40), 10) << "no check mark";
            else
                EXPECT_EQ(countNear(image, column, under, 2), column.width() * column.height())
                    << "a mark or a box before option " << index;
            // The title in the primary text colour, reading on the row's ground.
            EXPECT_GT(countNear(image, titleArea(index), text, 40), 5) << index;
        }
        EXPECT_GE(test::contrastRatio(check, raised), Theme::textContrast);
        // A point near the top edge, which must show the menu's own ground.
        EXPECT_TRUE(test::nearColour(image.pixelColor(image.width() / 2, int(2 * ratio)), ground, 2));
        // Closed before the host, which owns the dropdown, is destroyed at the end of the pass.
        menu->hide();
    }
}

TEST(ThemedToolTips, TipsTakeTheThemesFontAndTheColoursOfTheirWindow)
{
    // Comes before the first tip is shown, so that tip already gets the theme's font and colours.
    ThemedToolTips::install();
    // Shown at once, not faded in.
    QApplication::setEffectEnabled(Qt::UI_FadeTooltip, false);
    QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, false);
    const QString text = WrappedToolTip::of(QStringLiteral(
        "How much work your neck has done lately. It builds up while you slouch and eases off while you sit upright."));
    // The source text has no line break, so one found here was put in by the wrapping.
    EXPECT_TRUE(text.contains(QLatin1Char('\n'))) << "a paragraph is broken into lines";
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // Both the applied mode and the window's property are set to the same appearance. The mode
        // is shared beyond this window, so it is reset after the loop.
        setAppliedAppearanceMode(dark ? AppearanceMode::dark : AppearanceMode::light);
        QWidget host;
        host.setProperty(Theme::darkAppearanceProperty, dark);
        auto* help = new QLabel(QStringLiteral("i"), &host);
        host.show();
        QApplication::processEvents();
        // The label is passed as the tip's widget, which ties the tip to the host window and its
        // appearance.
        QToolTip::showText(host.mapToGlobal(QPoint(4, 4)), text, help);
        QWidget* tip = shownTip();
        // The tip is used directly from here on, so the test stops if none was found.
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(tip->font().family(), Theme::bodyFont().family());
        EXPECT_EQ(tip->font().pixelSize(), Theme::bodyFont().pixelSize());
        const QColor ground = Theme::color(ThemeColor::surface, dark);
        // The ink is read from the tip itself, then held to the theme's contrast against the
        // expected ground.
        const QColor ink = tip->palette().color(QPalette::ToolTipText);
        EXPECT_EQ(tip->palette().color(QPalette::ToolTipBase), ground);
        EXPECT_GE(test::contrastRatio(ink, ground), Theme::textContrast);
        const QImage image = tip->grab().toImage().convertToFormat(QImage::Format_RGB32);
        image.save(QStringLiteral(NULVA_TEST_OUTPUT_DIR "/tooltip-%1.png").arg(dark ? "dark" : "light"));
        // Three pixels above the bottom edge, below the text and inside any border, so only ground
        // should be there.
        EXPECT_TRUE(test::nearColour(image.pixelColor(image.width() / 2, image.height() - 3), ground, 2))
            << "not the desktop's yellow";
        // Three pixels are cut from each side, so a border can't be counted as text.
        EXPECT_GT(countNear(image, image.rect().adjusted(3, 3, -3, -3), ink, 40), 20) << "no text";
        QToolTip::hideText();
        // hideText hides only after a short delay. Deleting the tip makes sure the next pass finds
        // its own and not this one.
        delete tip;
    }
    // Later tests in the same process start from the automatic mode again.
    setAppliedAppearanceMode(AppearanceMode::automatic);
}

} // namespace
} // namespace nulva
