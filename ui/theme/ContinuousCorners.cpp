#include "ui/theme/ContinuousCorners.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QPainter>
#include <QPen>

namespace nulva {

namespace {

// The superellipse |x|^n + |y|^n = 1 of each corner; a corner reaches this many radii along
// each edge, which gives about the look of a circular corner of that radius.
constexpr qreal exponent = 4.0;
constexpr qreal extentPerRadius = 1.5;
constexpr int stepsPerCorner = 24;

// The outlines of a size and radius at the origin, as made last: views draw the same few
// shapes on every paint, and each outline costs some hundred powers.
struct Outline {
    QSizeF size;
    qreal radius = 0;
    QPainterPath path;
};
constexpr std::size_t keptOutlines = 64;

QPainterPath outlineAtOrigin(const QSizeF& size, qreal radius)
{
    QPainterPath outline;
    const QRectF box(QPointF(0, 0), size);
    const qreal extent = std::min({radius * extentPerRadius, box.width() / 2, box.height() / 2});
    if (!(extent > 0)) {
        outline.addRect(box);
        return outline;
    }
    // One corner, walked from its vertical edge to its horizontal one, as offsets from the
    // corner point (both in 0 ... extent); each corner mirrors it.
    struct Corner {
        QPointF point;
        qreal sx, sy; // towards the inside of the box
    };
    const Corner corners[] = {
        {box.topRight(), -1, 1},
        {box.bottomRight(), -1, -1},
        {box.bottomLeft(), 1, -1},
        {box.topLeft(), 1, 1},
    };
    const auto offset = [extent](qreal angle) {
        const qreal c = std::pow(std::abs(std::cos(angle)), 2 / exponent);
        const qreal s = std::pow(std::abs(std::sin(angle)), 2 / exponent);
        return QPointF(extent * (1 - c), extent * (1 - s));
    };
    outline.moveTo(box.left() + extent, box.top());
    for (int index = 0; index < 4; ++index) {
        const Corner& corner = corners[index];
        // Top-right and bottom-left are entered from their horizontal edge (angle π/2).
        const bool fromHorizontal = index % 2 == 0;
        for (int step = 0; step <= stepsPerCorner; ++step) {
            const qreal t = qreal(step) / stepsPerCorner;
            const qreal angle = (fromHorizontal ? 1 - t : t) * M_PI / 2;
            const QPointF d = offset(angle);
            // angle 0: on the vertical edge (x offset 0); angle π/2: on the horizontal one.
            outline.lineTo(corner.point.x() + corner.sx * d.x(), corner.point.y() + corner.sy * d.y());
        }
    }
    outline.closeSubpath();
    return outline;
}

} // namespace

QPainterPath ContinuousCorners::path(const QRectF& rect, qreal radius)
{
    const QRectF box = rect.normalized();
    thread_local std::vector<Outline> kept;
    thread_local std::size_t next = 0;
    for (const Outline& outline : kept) {
        if (outline.size == box.size() && outline.radius == radius)
            return outline.path.translated(box.topLeft());
    }
    Outline made{box.size(), radius, outlineAtOrigin(box.size(), radius)};
    QPainterPath shape = made.path.translated(box.topLeft());
    if (kept.size() < keptOutlines)
        kept.push_back(std::move(made));
    else
        kept[next++ % keptOutlines] = std::move(made);
    return shape;
}


namespace {

// Fills fillShape and strokes borderShape, which lies half a pixel inside it, with 1 pixel:
// the line falls wholly within the shape.
void paintShape(QPainter& painter, const QPainterPath& fillShape, const QPainterPath& borderShape,
                const std::optional<QColor>& fill, const std::optional<QColor>& border)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (fill)
        painter.fillPath(fillShape, *fill);
    if (border) {
        QPen pen(*border, 1.0);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.strokePath(borderShape, pen);
    }
    painter.restore();
}

QPainterPath capsule(const QRectF& rect)
{
    QPainterPath path;
    const qreal radius = std::min(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

void ContinuousCorners::paint(QPainter& painter, const QRectF& rect, qreal radius, const std::optional<QColor>& fill,
                              const std::optional<QColor>& border)
{
    paintShape(painter, path(rect, radius), path(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5), fill, border);
}

void ContinuousCorners::paintCapsule(QPainter& painter, const QRectF& rect, const std::optional<QColor>& fill,
                                     const std::optional<QColor>& border)
{
    paintShape(painter, capsule(rect), capsule(rect.adjusted(0.5, 0.5, -0.5, -0.5)), fill, border);
}

} // namespace nulva
