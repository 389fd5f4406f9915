#pragma once

#include <optional>
#include <string>

#include <QImage>
#include <QPoint>

#include "widget/WidgetPalette.h"

namespace nulva::test {

// Questions to a drawn widget, in its logical pixels (the picture may be drawn at a scale).
class WidgetPicture {
public:
    explicit WidgetPicture(QImage image);

    const QImage& image() const { return m_image; }
    QRgb at(double x, double y) const;
    // Whether the pixel is color within a few steps per channel.
    bool is(double x, double y, const WidgetColor& color, WidgetAppearance appearance) const;
    // The first logical y from top down at x whose pixel is not the background.
    std::optional<double> firstInk(double x, double fromY, WidgetAppearance appearance) const;
    // How many logical pixels of the column at x between top and bottom are color.
    double heightOf(double x, double top, double bottom, const WidgetColor& color, WidgetAppearance appearance) const;
    // How many device pixels of the whole picture are color.
    int count(const WidgetColor& color, WidgetAppearance appearance) const;

private:
    QImage m_image;
    double m_scale;
};

bool near(QRgb pixel, std::uint32_t rgb, int tolerance = 6);

} // namespace nulva::test
