/*
 * Answers questions about a drawn widget by reading its pixels. The constructor brings the image
 * to one format and takes the scale from its device pixel ratio. Points and heights are asked in
 * logical units and multiplied by that scale, while count stays in device pixels. Every colour
 * match goes through near, each caller with its own tolerance.
 */
#include "WidgetPictures.h"

#include <cmath>
#include <cstdlib>

namespace nulva::test {

bool near(QRgb pixel, std::uint32_t rgb, int tolerance)
{
    return std::abs(qRed(pixel) - int((rgb >> 16) & 0xFF)) <= tolerance
        && std::abs(qGreen(pixel) - int((rgb >> 8) & 0xFF)) <= tolerance
        && std::abs(qBlue(pixel) - int(rgb & 0xFF)) <= tolerance;
}

// The scale is read from the converted image, so m_image has to stay declared before m_scale.
WidgetPicture::WidgetPicture(QImage image)
    : m_image(std::move(image).convertToFormat(QImage::Format_ARGB32))
    , m_scale(m_image.devicePixelRatio())
{
}

QRgb WidgetPicture::at(double x, double y) const
{
    return m_image.pixel(int(std::floor(x * m_scale)), int(std::floor(y * m_scale)));
}

bool WidgetPicture::is(double x, double y, const WidgetColor& color, WidgetAppearance appearance) const
{
    return near(at(x, y), color.resolve(appearance));
}

std::optional<double> WidgetPicture::firstInk(double x, double fromY, WidgetAppearance appearance) const
{
    const int column = int(std::floor(x * m_scale));
    for (int row = int(std::floor(fromY * m_scale)); row < m_image.height(); ++row) {
        if (!near(m_image.pixel(column, row), WidgetPalette::background.resolve(appearance), 2))
            return row / m_scale;
    }
    return std::nullopt;
}

double WidgetPicture::heightOf(double x, double top, double bottom, const WidgetColor& color,
                               WidgetAppearance appearance) const
{
    const int column = int(std::floor(x * m_scale));
    int rows = 0;
    // The bottom row is left out: 120 to 150 at scale 2 reads rows 240 to 299, so a full match
    // gives 60 / 2 = 30.
    for (int row = int(std::floor(top * m_scale)); row < int(std::ceil(bottom * m_scale)); ++row)
        rows += near(m_image.pixel(column, row), color.resolve(appearance), 10) ? 1 : 0;
    return rows / m_scale;
}

int WidgetPicture::count(const WidgetColor& color, WidgetAppearance appearance) const
{
    int pixels = 0;
    for (int y = 0; y < m_image.height(); ++y)
        for (int x = 0; x < m_image.width(); ++x)
            pixels += near(m_image.pixel(x, y), color.resolve(appearance), 3) ? 1 : 0;
    return pixels;
}

} // namespace nulva::test
