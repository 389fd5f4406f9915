#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <QColor>
#include <QImage>
#include <QRect>

namespace nulva::test {

// Whether a drawn colour matches on every channel, within what antialiasing and rounding move it.
inline bool nearColour(const QColor& a, const QColor& b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// Whether anything but the background is drawn in rect.
inline bool drawnIn(const QImage& image, const QRect& rect, const QColor& background)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (!nearColour(image.pixelColor(x, y), background))
                return true;
        }
    }
    return false;
}

// WCAG's relative luminance of an opaque sRGB colour.
inline double relativeLuminance(const QColor& colour)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

// WCAG's contrast ratio of two opaque colours, from 1 to 21: text needs 4.5, a control's mark 3.
inline double contrastRatio(const QColor& a, const QColor& b)
{
    const double one = relativeLuminance(a);
    const double other = relativeLuminance(b);
    return (std::max(one, other) + 0.05) / (std::min(one, other) + 0.05);
}

// The strongest contrast a drawn pixel of rect has with background: a mark is seen by its
// solid part, not by the antialiased rim round it.
inline double strongestContrast(const QImage& image, const QRect& rect, const QColor& background)
{
    double strongest = 1.0;
    const QRect inside = rect.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            strongest = std::max(strongest, contrastRatio(image.pixelColor(x, y), background));
    }
    return strongest;
}

} // namespace nulva::test
