/*
 * Tests and intersects rectangles by their edges.
 */
#include "platform/appkit/Geometry.h"

#include <algorithm>

namespace platform {

bool rectContains(const Rect& rect, Point point)
{
    return point.x >= rect.minX() && point.x <= rect.maxX() && point.y >= rect.minY() && point.y <= rect.maxY();
}

bool rectIsEmpty(const Rect& rect)
{
    // Written as a negation so that a NaN side counts as empty, like a zero or negative one.
    return !(rect.width > 0) || !(rect.height > 0);
}

std::optional<Rect> rectIntersection(const Rect& a, const Rect& b)
{
    const double left = std::max(a.minX(), b.minX());
    const double top = std::max(a.minY(), b.minY());
    const double right = std::min(a.maxX(), b.maxX());
    const double bottom = std::min(a.maxY(), b.maxY());
    // Spans 0 to 10 and 6 to 20 give width 4; touching spans give 0 and separate ones a negative
    // width.
    const Rect common{left, top, right - left, bottom - top};
    if (rectIsEmpty(common))
        return std::nullopt;
    return common;
}

} // namespace platform
