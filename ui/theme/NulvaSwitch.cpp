/*
 * Draws a check box as a sliding switch from one animated number. A toggle changes m_knob, whose
 * callback asks for a repaint, and the paint derives the knob's place, the track's colour and the
 * border's strength from that value. The fixed size, both size hints and the painted track use the
 * same constants.
 */
#include "ui/theme/NulvaSwitch.h"

#include <algorithm>

#include <QPainter>
#include <QRadialGradient>

#include "ui/theme/ButtonPainting.h"
#include "ui/theme/ContinuousCorners.h"
#include "ui/theme/Theme.h"

namespace nulva {

namespace {

// The knob's shadow: the primary text colour at 0.18, 1 pixel of blur, 0.5 down.
constexpr double shadowOpacity = 0.18;
constexpr qreal shadowBlur = 1.0;
constexpr qreal shadowDrop = 0.5;

} // namespace

NulvaSwitch::NulvaSwitch(QWidget* parent)
    : QCheckBox(parent)
    , m_knob(this, 0.0, [this] { update(); })
{
    setFixedSize(trackWidth, trackHeight);
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        // A switch set before it shows starts where it belongs.
        if (isVisible())
            m_knob.springTo(on ? 1.0 : 0.0, AnimatedValue::Spring::quick);
        else
            m_knob.set(on ? 1.0 : 0.0);
    });
}

QSize NulvaSwitch::sizeHint() const
{
    return {trackWidth, trackHeight};
}

QSize NulvaSwitch::minimumSizeHint() const
{
    return sizeHint();
}

// Takes the whole track as the target instead of the check box's own hit area, which the style
// lays out for an indicator and a label.
bool NulvaSwitch::hitButton(const QPoint& pos) const
{
    return rect().contains(pos);
}

QRectF NulvaSwitch::knobRect() const
{
    // The knob is 20 - 2 * 2 = 16 wide and travels 34 - 2 * 2 - 16 = 14, so its left edge runs
    // from 2 to 16.
    const qreal side = trackHeight - 2 * knobInset;
    const qreal travel = trackWidth - 2 * knobInset - side;
    return {knobInset + travel * m_knob.value(), qreal(knobInset), side, side};
}

void NulvaSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(disabledOpacity);
    // The spring may overshoot, which suits the knob's place but not a blend or an alpha, so only
    // the colours use the clamped value.
    const double on = std::clamp(m_knob.value(), 0.0, 1.0);
    const QRectF track(0, 0, trackWidth, trackHeight);
    // The green and the rim read at 3:1 on a card: the palette's light ones are too faint.
    const QColor fill = ButtonPainting::mix(Theme::color(ThemeColor::track, this), Theme::markColor(ThemeColor::green, this), on);
    QColor border = Theme::markColor(ThemeColor::border, this);
    border.setAlphaF(float(1 - on));
    ContinuousCorners::paintCapsule(painter, track, fill, border);

    const QRectF knob = knobRect();
    QColor shadow = Theme::color(ThemeColor::primaryText, this);
    QRadialGradient soft(knob.center() + QPointF(0, shadowDrop), knob.width() / 2 + shadowBlur);
    shadow.setAlphaF(float(shadowOpacity));
    // The shadow keeps its strength up to 7 of the gradient's 9 pixels, a stop near 0.78, and
    // fades out by the edge.
    soft.setColorAt((knob.width() / 2 - shadowBlur) / (knob.width() / 2 + shadowBlur), shadow);
    shadow.setAlphaF(0);
    soft.setColorAt(1, shadow);
    painter.setPen(Qt::NoPen);
    painter.setBrush(soft);
    painter.drawEllipse(knob.adjusted(-shadowBlur, -shadowBlur + shadowDrop, shadowBlur, shadowBlur + shadowDrop));
    painter.setBrush(Theme::color(ThemeColor::knob, this));
    painter.drawEllipse(knob);
}

} // namespace nulva
