#pragma once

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

} // namespace nulva::test
