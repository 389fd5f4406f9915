/*
 * Draws the dial into an image and compares single pixels with the theme's colours, then watches
 * the knob glide and asks Qt what assistive tools are told about it. Pixel positions come from the
 * dial's geometry, so the checks state angles on the arc and not coordinates. A glide advances
 * only while events are processed, so settle has to run before a picture is taken or the final
 * value is read.
 */
#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include "ViewTestSupport.h"
#include "exercises/views/AngleDial.h"
#include "ui/style/AccessibilityOptions.h"
#include "ui/theme/Theme.h"

namespace nulva {
namespace {

using test::needApplication;

// The dial drawn over the theme's background, as it sits over the coach head.
QImage draw(AngleDial& dial, bool dark)
{
    dial.setProperty(Theme::darkAppearanceProperty, dark);
    QImage image(dial.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Theme::color(ThemeColor::background, dark));
    QPainter painter(&image);
    // DrawChildren alone leaves out the widget's own background, so the filled colour shows
    // wherever the dial does not paint.
    dial.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Lets the knob's glide run to its end.
void settle(const AngleDial& dial)
{
    const double wanted = AngleDialGeometry::dialValue(dial.axis(), dial.current());
    QElapsedTimer timer;
    timer.start();
    // Gives up after 2 s without failing; the checks that follow then show that the knob did not
    // arrive.
    while (timer.elapsed() < 2000 && dial.knobValue() != wanted)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

QColor at(const QImage& image, const AngleDialGeometry::Point& p)
{
    // Pixel n covers n to n + 1 with its centre at n + 0.5, so 100.5 maps to pixel 100.
    return image.pixelColor(int(std::lround(p.x - 0.5)), int(std::lround(p.y - 0.5)));
}

QColor blend(QColor over, QColor under, double alpha)
{
    return QColor::fromRgbF(float(over.redF() * alpha + under.redF() * (1 - alpha)),
        float(over.greenF() * alpha + under.greenF() * (1 - alpha)),
        float(over.blueF() * alpha + under.blueF() * (1 - alpha)));
}

::testing::AssertionResult near(QColor actual, QColor expected, int tolerance = 3)
{
    if (std::abs(actual.red() - expected.red()) <= tolerance && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.name().toStdString() << " is not " << expected.name().toStdString();
}

TEST(AngleDialViewTest, TrackBandAndKnobInBothAppearances)
{
    needApplication();
    // This option is shared by the whole process, so it is set back at the end. The checks in
    // between are expectations, which do not return early, so a failed one still leaves that last
    // line to run.
    AccessibilityOptions::shared().reduceMotion = true; // the knob is where it is going
    for (const bool dark : {false, true}) {
        for (const bool holding : {false, true}) {
            SCOPED_TRACE(std::string(dark ? "dark" : "light") + (holding ? ", holding" : ""));
            AngleDial dial;
            dial.resize(200, 120);
            dial.setAxis(AngleDial::Axis::tilt);
            dial.setTarget(20);
            dial.setHolding(holding);
            dial.setCurrent(-30);
            settle(dial);
            const AngleDialGeometry geometry{200, 120};
            const QImage image = draw(dial, dark);
            if (const char* folder = std::getenv("NULVA_SAVE_DIAL"))
                image.save(QString("%1/dial-%2-%3.png").arg(folder).arg(dark).arg(holding));

            const QColor background = Theme::color(ThemeColor::background, dark);
            const QColor green = Theme::color(ThemeColor::green, dark);
            EXPECT_TRUE(near(at(image, geometry.point(AngleDial::Axis::tilt, 60)), Theme::color(ThemeColor::track, dark)))
                << "the track beyond the band";
            // The dial stretches angles by 1.4: the current -30 is drawn at -42. On that scale 21
            // to 32.2 stands for 15 to 23 degrees, around the target of 20, and 26.6 is the middle
            // of the band.
            EXPECT_TRUE(near(at(image, geometry.point(AngleDial::Axis::tilt, 26.6)),
                holding ? green : blend(green, Theme::color(ThemeColor::track, dark), 0.55)))
                << "the band between 21 and 32.2";
            const auto knob = geometry.point(AngleDial::Axis::tilt, -42);
            EXPECT_TRUE(near(at(image, knob), Theme::color(holding ? ThemeColor::green : ThemeColor::primaryText, dark)))
                << "the knob's fill";
            // A pixel at an edge can mix neighbouring colours, hence a tolerance of 40 here
            // instead of 3.
            EXPECT_TRUE(near(at(image, {knob.x + 7, knob.y}), background, 40)) << "its inner border";
            EXPECT_TRUE(near(at(image, geometry.center()), background)) << "nothing inside the arc";
        }
    }
    AccessibilityOptions::shared().reduceMotion = false;
}

TEST(AngleDialViewTest, TheKnobGlidesAndIsHiddenFromAccessibility)
{
    needApplication();
    AngleDial dial;
    dial.resize(200, 120);
    dial.setAxis(AngleDial::Axis::turn);
    dial.setCurrent(10);
    // No events have run since setCurrent, so the knob has not left 0 yet.
    EXPECT_EQ(dial.knobValue(), 0) << "it glides, not jumps";
    settle(dial);
    // 10 x 1.4 with the sign turned round; a tilt keeps its sign.
    EXPECT_DOUBLE_EQ(dial.knobValue(), -14) << "a turn is mirrored";

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&dial);
    ASSERT_TRUE(accessible);
    EXPECT_TRUE(accessible->state().invisible);
    EXPECT_EQ(accessible->role(), QAccessible::NoRole);
}

} // namespace
} // namespace nulva
