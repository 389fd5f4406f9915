/*
 * Composes the tray picture from a rendered head, an optional value pill and a badge, and returns
 * it as a platform image. compose works out the size in points from the head's pixels and the
 * scale, paints head, pill and badge in that order on a QImage, then copies the rows out.
 * chipWidth measures the widest text rather than the current one, and both the canvas width and
 * the pill rely on it.
 */
#include "app/views/StatusItemImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "app/statusitem/StatusHeadRenderer.h"
#include "ui/style/FixedColors.h"

namespace nulva::StatusItemImage {

namespace {

// Room for the badge's outline: a stroke 1 point wide reaches 0.5 outside the ellipse and so stays
// within the head's square.
constexpr double badgeInset = 0.75;

QColor qColor(const platform::Color& color)
{
    return QColor::fromRgbF(std::clamp(color.r, 0.0f, 1.0f), std::clamp(color.g, 0.0f, 1.0f),
                            std::clamp(color.b, 0.0f, 1.0f), std::clamp(color.a, 0.0f, 1.0f));
}

// The desktop's interface font, bold, 12 points (the picture's units). Qt 6.4 has no switch
// for tabular figures; the common interface fonts draw their digits at one width anyway.
QFont chipFont()
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(chipFontSize);
    font.setBold(true);
    return font;
}

// The top right corner of a square of side points.
QRectF badgeRect(double side)
{
    // For a side of 22 points this is an 8.5 point square at (12.75, 0.75), its right edge at
    // 21.25.
    return QRectF(side - badgeSide + badgeInset, badgeInset, badgeSide - 2 * badgeInset, badgeSide - 2 * badgeInset);
}

void drawBadge(QPainter& painter, const StatusBadgeMode& badge, double side)
{
    if (!badge.isVisible())
        return;
    const QRectF rect = badgeRect(side);
    QColor green = qColor(StatusHeadRenderer::green());
    painter.setPen(Qt::NoPen);
    if (badge.kind == StatusBadgeMode::Kind::progress) {
        QColor faint = green;
        faint.setAlphaF(0.3f);
        painter.setBrush(faint);
        painter.drawEllipse(rect);
        // Clamping a NaN would leave it NaN, so a progress that is not finite counts as none and
        // only the faint disc shows.
        const double done = std::isfinite(badge.progress) ? std::clamp(badge.progress, 0.0, 1.0) : 0.0;
        // Progress 0.25 gives a span of -1440 sixteenths: a quarter turn clockwise from twelve
        // o'clock.
        if (done > 0) {
            painter.setBrush(green);
            // Qt counts sixteenths of a degree, counter-clockwise from three o'clock.
            painter.drawPie(rect, 90 * 16, -static_cast<int>(std::lround(360 * 16 * done)));
        }
        return;
    }
    painter.setBrush(green);
    const Srgb8& white = fixedColors::statusBadgeStroke;
    QColor strokeColor(white.red, white.green, white.blue);
    strokeColor.setAlphaF(white.alpha);
    QPen stroke(strokeColor);
    stroke.setWidthF(1);
    painter.setPen(stroke);
    painter.drawEllipse(rect);
}

} // namespace

double chipWidth(const std::string& widest)
{
    const QString text = QString::fromStdString(widest);
    // Font metrics need a running application; without one, each character counts as 0.6 of the
    // font size. Three characters give 21.6, rounded up to 22, plus 10 of padding: 32 points.
    const double width = QGuiApplication::instance() ? QFontMetricsF(chipFont()).horizontalAdvance(text)
                                                     : 0.6 * chipFontSize * text.size();
    return std::ceil(width) + 2 * chipPadding;
}

platform::Image compose(const platform::Image& head, double scale, const std::optional<StatusValueChip>& chip,
                        const StatusBadgeMode& badge)
{
    // The scale is a divisor below, so zero, negative and non-finite values fall back to one pixel
    // per point.
    if (!std::isfinite(scale) || scale <= 0)
        scale = 1;
    const double side = head.width() / scale;
    const double height = head.height() / scale;
    const double pill = chip ? chipWidth(chip->widest) : 0;
    // A head of 44 pixels at scale 2 is 22 points wide; with a pill of 32 the canvas is (22 + 3 +
    // 32) * 2 = 114 pixels.
    const int width = chip ? static_cast<int>(std::ceil((side + chipGap + pill) * scale)) : head.width();

    QImage canvas(width, head.height(), QImage::Format_RGBA8888_Premultiplied);
    canvas.fill(Qt::transparent);
    // From here the painter's coordinates are points, not pixels.
    canvas.setDevicePixelRatio(scale);
    {
        // The block ends the painter before the canvas's pixels are read below.
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        if (!head.isEmpty()) {
            // Wraps the head's pixels without copying them, so head must stay alive while this
            // image is in use.
            QImage headImage(head.data(), head.width(), head.height(), head.bytesPerLine(),
                             QImage::Format_RGBA8888_Premultiplied);
            headImage.setDevicePixelRatio(scale);
            painter.drawImage(QPointF(0, 0), headImage);
        }
        if (chip) {
            const QRectF rect(side + chipGap, (height - chipHeight) / 2, pill, chipHeight);
            painter.setPen(Qt::NoPen);
            painter.setBrush(qColor(StatusHeadRenderer::mint()));
            painter.drawRoundedRect(rect, chipHeight / 2, chipHeight / 2);
            if (QGuiApplication::instance()) {
                painter.setFont(chipFont());
                painter.setPen(qColor(chip->ink));
                painter.drawText(rect, Qt::AlignCenter, QString::fromStdString(chip->text));
            }
        }
        drawBadge(painter, badge, side);
    }

    platform::Image image(canvas.width(), canvas.height());
    // Copied row by row, each side using its own row offset, so the two images need not share one
    // stride.
    for (int y = 0; y < canvas.height(); ++y)
        std::memcpy(image.data() + static_cast<std::size_t>(y) * image.bytesPerLine(), canvas.constScanLine(y),
                    static_cast<std::size_t>(image.bytesPerLine()));
    return image;
}

} // namespace nulva::StatusItemImage
