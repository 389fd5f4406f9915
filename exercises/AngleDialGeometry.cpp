/*
 * Turns head angles into places on the dial: dialValue scales and clamps, screenAngle rotates the
 * result to where its axis puts zero, and point or arc makes a position or a span of it.
 */
#include "exercises/AngleDialGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nulva {

AngleDialGeometry::Point AngleDialGeometry::center() const
{
    return {width * 0.5, height * 0.44};
}

double AngleDialGeometry::radius() const
{
    return height * 0.42;
}

AngleDialGeometry::Point AngleDialGeometry::point(AngleDialAxis axis, double m) const
{
    const double radians = screenAngle(axis, m) * std::numbers::pi / 180;
    const Point c = center();
    return {c.x + radius() * std::cos(radians), c.y + radius() * std::sin(radians)};
}

double AngleDialGeometry::dialValue(AngleDialAxis axis, double angle)
{
    const double mirrored = axis == AngleDialAxis::turn ? -angle : angle;
    // A NaN angle rests at the middle rather than leaving the knob nowhere.
    if (std::isnan(mirrored))
        return 0;
    // The end is met at 50 degrees, since 50 * 1.4 = 70.
    return std::clamp(mirrored * scale, -maximum, maximum);
}

double AngleDialGeometry::screenAngle(AngleDialAxis axis, double m)
{
    return axis == AngleDialAxis::nod ? -m : m - 90;
}

AngleDialGeometry::Arc AngleDialGeometry::arc(AngleDialAxis axis, double a, double b)
{
    const double first = screenAngle(axis, a);
    const double second = screenAngle(axis, b);
    return {std::min(first, second), std::max(first, second)};
}

AngleDialGeometry::Arc AngleDialGeometry::track(AngleDialAxis axis)
{
    return arc(axis, -maximum, maximum);
}

// A tilt target of 20 spans 15 to 23 degrees, dial values 21 to 32.2, screen angles -69 to -57.8.
// For a turn the mirrored values fall instead of rising, and arc sorts them.
AngleDialGeometry::Arc AngleDialGeometry::band(AngleDialAxis axis, double target)
{
    return arc(axis, dialValue(axis, bandLow * target), dialValue(axis, bandHigh * target));
}

} // namespace nulva
