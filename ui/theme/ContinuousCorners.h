#pragma once

#include <optional>

#include <QColor>
#include <QPainterPath>
#include <QRectF>

class QPainter;

namespace nulva {

// Rounded shapes with continuous corners: each corner is a quarter of a superellipse that
// leaves the straight edge without a jump in curvature, so a 16-point card corner does not
// look like a circle glued to a box. Every rounded shape of the interface draws through here.
class ContinuousCorners {
public:
    ContinuousCorners() = delete;

    // The outline of rect with corners of about radius (held to half the shorter side, so a
    // radius of half the height makes a capsule); radius 0 or less gives the rectangle itself.
    static QPainterPath path(const QRectF& rect, qreal radius);

    // Fills the shape and strokes a 1-pixel border inside its edge (either may be left out).
    static void paint(QPainter& painter, const QRectF& rect, qreal radius, const std::optional<QColor>& fill,
                      const std::optional<QColor>& border);
    // The same for a capsule with round ends (the switch's track).
    static void paintCapsule(QPainter& painter, const QRectF& rect, const std::optional<QColor>& fill,
                             const std::optional<QColor>& border);
};

} // namespace nulva
