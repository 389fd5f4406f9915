/*
 * Draws a faint ring with an arc on it, whose angle comes from an endlessly looping animation.
 * Show and hide events start and stop that animation, so setVisible() is all the control a user of
 * the widget needs.
 */
#include "windows/views/ActivitySpinner.h"

#include <QPainter>
#include <QVariantAnimation>

#include "ui/theme/Theme.h"

namespace nulva {

ActivitySpinner::ActivitySpinner(QWidget* parent)
    : QWidget(parent)
    , m_turn(new QVariantAnimation(this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_turn->setStartValue(0.0);
    m_turn->setEndValue(360.0);
    m_turn->setDuration(1000);
    // Loops until stopped. 0 and 360 are the same angle, so the restart does not show.
    m_turn->setLoopCount(-1);
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

bool ActivitySpinner::isSpinning() const
{
    return m_turn->state() == QAbstractAnimation::Running;
}

QSize ActivitySpinner::sizeHint() const
{
    return {side, side};
}

void ActivitySpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_turn->start();
}

void ActivitySpinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_turn->stop();
}

void ActivitySpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset leaves a 12 by 12 circle, so the pen of width 2 stays inside the 16 square; the
    // shift centres it in a larger widget.
    const QRectF square = QRectF(QPointF(0, 0), QSizeF(side, side)).adjusted(2, 2, -2, -2).translated(
        (width() - side) / 2.0, (height() - side) / 2.0);
    QPen track(Theme::color(ThemeColor::track, this), 2);
    painter.setPen(track);
    painter.drawEllipse(square);
    QPen arc(Theme::color(ThemeColor::secondaryText, this), 2, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(arc);
    // Qt counts sixteenths of a degree, counterclockwise from three o'clock. The minus makes the
    // arc turn clockwise and 90 * 16 puts its start at the top: at 90 degrees, -1440 + 1440 = 0 is
    // three o'clock.
    const int start = int(-m_turn->currentValue().toDouble() * 16);
    painter.drawArc(square, start + 90 * 16, 100 * 16);
}

} // namespace nulva
