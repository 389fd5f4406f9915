#pragma once

#include <optional>

namespace platform {

// Window-system geometry in one coordinate space (Qt's: origin top left, y down). The
// centring and intersection rules below do not depend on the direction of the axes.
struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double minX() const { return x; }
    double minY() const { return y; }
    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    double midX() const { return x + width / 2; }
    double midY() const { return y + height / 2; }
    Point origin() const { return {x, y}; }
    Size size() const { return {width, height}; }
    bool operator==(const Rect&) const = default;
};

// Closed containment: a point on an edge lies inside, so a point on the edge two screens
// share lies in both.
bool rectContains(const Rect& rect, Point point);
// No area.
bool rectIsEmpty(const Rect& rect);
// The common part of two rectangles; nullopt when it has no area.
std::optional<Rect> rectIntersection(const Rect& a, const Rect& b);

} // namespace platform
