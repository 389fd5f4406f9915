/*
 * Draws a head angle as a knob on an arc, over a track and a target band. The setters store the
 * state and lead to a repaint; the knob has an animated value of its own, whose callback repaints
 * the widget. Painting takes the arcs from a kept picture and draws the knob afresh on top. The
 * fields stay in degrees, while the knob holds the dial value that AngleDialGeometry makes of them
 * for the axis.
 */
#include "exercises/views/AngleDial.h"

#include <QPainter>
#include <QPainterPath>

#include "exercises/views/HiddenFromAccessibility.h"
#include "ui/theme/Theme.h"

namespace nulva {

namespace {

QRectF circleRect(const AngleDialGeometry& geometry)
{
    const AngleDialGeometry::Point c = geometry.center();
    const double r = geometry.radius();
    return QRectF(c.x - r, c.y - r, 2 * r, 2 * r);
}

void strokeArc(QPainter& painter, const AngleDialGeometry& geometry, const AngleDialGeometry::Arc& arc, QColor color)
{
    const QRectF rect = circleRect(geometry);
    QPainterPath path;
    // Without this move, arcTo would join the arc to the path's origin with a line. Qt takes both
    // angles in degrees, counter-clockwise from three o'clock.
    path.arcMoveTo(rect, arc.counterClockwiseStart());
    path.arcTo(rect, arc.counterClockwiseStart(), arc.counterClockwiseSweep());
    painter.setPen(QPen(color, AngleDial::lineWidth, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

} // namespace

AngleDial::AngleDial(QWidget* parent)
    : QWidget(parent)
    , m_knob(this, 0, [this] { update(); })
{
    // The exercise's own texts say what the dial shows.
    hideFromAccessibility("nulva::AngleDial");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void AngleDial::setAxis(Axis axis)
{
    if (axis == m_axis)
        return;
    m_axis = axis;
    // Set at once, not animated: the old position belongs to another axis, and a glide from it
    // would show angles the head never had.
    m_knob.set(AngleDialGeometry::dialValue(m_axis, m_current));
    update();
}

void AngleDial::setCurrent(double degrees)
{
    m_current = degrees;
    m_knob.animateTo(AngleDialGeometry::dialValue(m_axis, degrees), glideMilliseconds, QEasingCurve::OutQuad);
}

void AngleDial::setTarget(double degrees)
{
    if (degrees == m_target)
        return;
    m_target = degrees;
    update();
}

void AngleDial::setHolding(bool holding)
{
    if (holding == m_holding)
        return;
    m_holding = holding;
    update();
}

void AngleDial::paintEvent(QPaintEvent*)
{
    const AngleDialGeometry geometry{double(width()), double(height())};
    const QColor track = Theme::color(ThemeColor::track, this);
    QColor band = Theme::color(ThemeColor::green, this);
    band.setAlphaF(m_holding ? 1.0 : 0.55);

    // The arcs change with the target; the dial is drawn again with every frame of the head
    // under it, so they are kept as a picture.
    const qreal ratio = devicePixelRatioF();
    // The key must hold everything the arcs depend on, or an old picture would go on showing.
    // Holding comes in through the band's alpha, 0.55 or 1.
    const Arcs arcs{size() * ratio, ratio, m_axis, m_target, track, band};
    const QPixmap& kept = m_arcsPicture.get(arcs, [&] {
        QPixmap picture(arcs.pixels);
        // Lets the arcs be drawn in the widget's coordinates: at ratio 2, a width of 200 has 400
        // pixels.
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter arcsPainter(&picture);
        arcsPainter.setRenderHint(QPainter::Antialiasing);
        strokeArc(arcsPainter, geometry, AngleDialGeometry::track(m_axis), track);
        strokeArc(arcsPainter, geometry, AngleDialGeometry::band(m_axis, m_target), band);
        return picture;
    });
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawPixmap(0, 0, kept);

    const AngleDialGeometry::Point knob = geometry.point(m_axis, m_knob.value());
    const QPointF centre(knob.x, knob.y);
    const double radius = knobDiameter / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::color(m_holding ? ThemeColor::green : ThemeColor::primaryText, this));
    painter.drawEllipse(centre, radius, radius);
    // The border lies inside the knob's edge.
    painter.setPen(QPen(Theme::color(ThemeColor::background, this), knobBorder));
    painter.setBrush(Qt::NoBrush);
    // A pen 2 wide centred on radius 7 covers radii 6 to 8, ending at the knob's edge.
    painter.drawEllipse(centre, radius - knobBorder / 2, radius - knobBorder / 2);
}

} // namespace nulva
