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

constexpr double chipPadding = 10;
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
    font.setPixelSize(static_cast<int>(chipFontSize));
    font.setBold(true);
    return font;
}

void drawBadge(QPainter& painter, const StatusBadgeMode& badge)
{
    if (!badge.isVisible())
        return;
    const QRectF rect(badgeX + badgeInset, badgeY + badgeInset, badgeSide - 2 * badgeInset,
                      badgeSide - 2 * badgeInset);
    QColor green = qColor(StatusHeadRenderer::green());
    painter.setPen(Qt::NoPen);
    if (badge.kind == StatusBadgeMode::Kind::progress) {
        QColor faint = green;
        faint.setAlphaF(0.3f);
        painter.setBrush(faint);
        painter.drawEllipse(rect);
        const double done = std::isfinite(badge.progress) ? std::clamp(badge.progress, 0.0, 1.0) : 0.0;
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
    double width = 0;
    if (QGuiApplication::instance())
        width = QFontMetricsF(chipFont()).horizontalAdvance(text);
    else
        width = 0.6 * chipFontSize * text.size();
    return std::ceil(width) + chipPadding;
}

platform::Image compose(const platform::Image& head, double scale, const std::optional<StatusValueChip>& chip,
                        const StatusBadgeMode& badge)
{
    if (!std::isfinite(scale) || scale <= 0)
        scale = 1;
    const double headWidth = head.width() / scale;
    const double height = head.height() / scale;
    double width = headWidth;
    double chipSpan = 0;
    if (chip) {
        chipSpan = chipWidth(chip->widest);
        width = headWidth + chipGap + chipSpan;
    } else if (badge.isVisible()) {
        width = std::max(headWidth, badgeX + badgeSide);
    }

    QImage canvas(static_cast<int>(std::ceil(width * scale)), head.height(), QImage::Format_RGBA8888_Premultiplied);
    canvas.fill(Qt::transparent);
    canvas.setDevicePixelRatio(scale);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        if (!head.isEmpty()) {
            QImage headImage(head.data(), head.width(), head.height(), head.bytesPerLine(),
                             QImage::Format_RGBA8888_Premultiplied);
            headImage.setDevicePixelRatio(scale);
            painter.drawImage(QPointF(0, 0), headImage);
        }
        if (chip) {
            const QRectF rect(headWidth + chipGap, (height - chipHeight) / 2, chipSpan, chipHeight);
            painter.setPen(Qt::NoPen);
            painter.setBrush(qColor(StatusHeadRenderer::mint()));
            painter.drawRoundedRect(rect, chipHeight / 2, chipHeight / 2);
            if (QGuiApplication::instance()) {
                painter.setFont(chipFont());
                painter.setPen(qColor(chip->ink));
                painter.drawText(rect, Qt::AlignCenter, QString::fromStdString(chip->text));
            }
        }
        drawBadge(painter, badge);
    }

    platform::Image image(canvas.width(), canvas.height());
    for (int y = 0; y < canvas.height(); ++y)
        std::memcpy(image.data() + static_cast<std::size_t>(y) * image.bytesPerLine(), canvas.constScanLine(y),
                    static_cast<std::size_t>(image.bytesPerLine()));
    return image;
}

} // namespace nulva::StatusItemImage
