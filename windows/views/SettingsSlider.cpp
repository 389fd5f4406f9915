/*
 * Replaces the mouse handling and painting of a horizontal QSlider and leaves the value, range and
 * signals to Qt. Press, move and release turn the pointer's x into a value through valueAt and
 * pass it to setSliderPosition, while paintEvent maps the value back to a knob position. Both
 * directions use the same travel, the width less one knob, so the knob's centre follows the
 * pointer to the nearest step.
 */
#include "windows/views/SettingsSlider.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QPainter>

#include "ui/theme/ContinuousCorners.h"
#include "ui/theme/Theme.h"

namespace nulva {

SettingsSlider::SettingsSlider(QWidget* parent)
    : QSlider(Qt::Horizontal, parent)
{
    setSingleStep(1);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize SettingsSlider::sizeHint() const
{
    return {160, knobSide + 4};
}

QSize SettingsSlider::minimumSizeHint() const
{
    return {60, knobSide + 4};
}

// The knob's centre runs from knobSide / 2 to width - knobSide / 2, and an x outside that is
// clamped to an end. At width 160 and range 100 to 1000, x = 80 gives (80 - 8) / 144 = 0.5, so
// 550. The floor of 1 on travel avoids dividing by zero when the widget is no wider than its knob.
int SettingsSlider::valueAt(qreal x) const
{
    const qreal travel = std::max<qreal>(width() - knobSide, 1);
    const qreal fraction = std::clamp((x - knobSide / 2.0) / travel, 0.0, 1.0);
    return minimum() + int(std::lround(fraction * (maximum() - minimum())));
}

void SettingsSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    setSliderDown(true);
    setSliderPosition(valueAt(event->position().x()));
    event->accept();
}

void SettingsSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (!isSliderDown()) {
        event->ignore();
        return;
    }
    setSliderPosition(valueAt(event->position().x()));
    event->accept();
}

void SettingsSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (!isSliderDown() || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // The position is set before the slider goes up, because setSliderDown(false) emits
    // sliderReleased and its listeners should find the final value.
    setSliderPosition(valueAt(event->position().x()));
    setSliderDown(false);
    event->accept();
}

void SettingsSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.45);
    // An empty range would divide by zero, so the knob then rests at the left end.
    const qreal span = maximum() > minimum() ? qreal(value() - minimum()) / (maximum() - minimum()) : 0;
    const qreal left = knobSide / 2.0;
    const qreal travel = width() - knobSide;
    const qreal middle = height() / 2.0;
    const QRectF track(left, middle - trackHeight / 2.0, travel, trackHeight);
    ContinuousCorners::paintCapsule(painter, track, Theme::color(ThemeColor::track, this), std::nullopt);
    const qreal x = left + travel * span;
    ContinuousCorners::paintCapsule(painter, QRectF(left, track.top(), x - left, trackHeight),
                                    Theme::color(ThemeColor::accent, this), std::nullopt);
    const QRectF knob(x - knobSide / 2.0, middle - knobSide / 2.0, knobSide, knobSide);
    painter.setPen(QPen(Theme::color(ThemeColor::border, this), 1));
    painter.setBrush(Theme::color(ThemeColor::knob, this));
    painter.drawEllipse(knob.adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace nulva
