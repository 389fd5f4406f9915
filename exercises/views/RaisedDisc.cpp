/*
 * Paints the shadow, the filled disc and its border in one call, all scaled together about the
 * centre. The painter's state is saved first and restored at the end, so the caller can go on
 * drawing in its own coordinates.
 */
#include "exercises/views/RaisedDisc.h"

#include <QPainter>
#include <QRadialGradient>

#include "ui/theme/Theme.h"

namespace nulva {

namespace {

// Black at 0.12, blurred over 8 points, 3 points down.
constexpr qreal shadowOpacity = 0.12;
constexpr qreal shadowBlur = 8;
constexpr qreal shadowDrop = 3;

} // namespace

void RaisedDisc::paint(QPainter& painter, const QWidget* widget, QPointF centre, qreal scale, const QBrush& fill)
{
    const qreal radius = diameter / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);

    // A blurred disc: full strength up to a blur's width inside the edge, none a blur outside.
    const QPointF shadowCentre = centre + QPointF(0, shadowDrop);
    const qreal outer = radius + shadowBlur;
    QRadialGradient shadow(shadowCentre, outer);
    shadow.setColorAt(0, Theme::black(shadowOpacity));
    // With radius 30 and blur 8 the gradient reaches out to 38: full strength until 22 / 38 =
    // 0.58, half at the disc's edge, 30 / 38 = 0.79.
    shadow.setColorAt((radius - shadowBlur) / outer, Theme::black(shadowOpacity));
    shadow.setColorAt(radius / outer, Theme::black(shadowOpacity / 2));
    shadow.setColorAt(1, Theme::black(0));
    painter.setBrush(shadow);
    painter.drawEllipse(shadowCentre, outer, outer);

    painter.setBrush(fill);
    painter.drawEllipse(centre, radius, radius);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Theme::color(ThemeColor::background, widget), border));
    // The pen straddles its path: at radius 28.5 a 3-point line covers 27 to 30, inside the disc's
    // edge.
    painter.drawEllipse(centre, radius - border / 2, radius - border / 2);
    painter.restore();
}

} // namespace nulva
