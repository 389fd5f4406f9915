/*
 * Measures the text, then draws the whole pill into an image in the constructor, so that each
 * frame of a move or fade costs one image copy. Nothing is laid out again later: another text or
 * pixel ratio needs a new VeilHint.
 */
#include "nudges/views/VeilHint.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

#include "ui/theme/ContinuousCorners.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/Theme.h"

namespace nulva {

namespace {

constexpr double fillOpacity = 0.78;
constexpr double rimOpacity = 0.18;

} // namespace

VeilHint::VeilHint(const QString& text, qreal devicePixelRatio)
{
    const QFont& font = Theme::labelFont();
    const QFontMetricsF metrics(font);
    const double textWidth = metrics.horizontalAdvance(text);
    const double contentHeight = std::max<double>(metrics.height(), symbolSize);
    // Rounded up so that nothing is cut: text 100.4 wide gives 28 + 13 + 5 + 100.4 = 146.4, so
    // 147.
    m_size = QSize(int(std::ceil(paddingX * 2 + symbolSize + spacing + textWidth)),
                   int(std::ceil(paddingY * 2 + contentHeight)));

    const qreal ratio = std::max<qreal>(devicePixelRatio, 1.0);
    m_image = QImage(m_size * ratio, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens, so that drawing uses device-independent units: at ratio 2 a
    // pill of 147 x 30 fills 294 x 60 image pixels.
    m_image.setDevicePixelRatio(ratio);
    m_image.fill(Qt::transparent);

    QPainter painter(&m_image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF bounds(QPointF(0, 0), QSizeF(m_size));
    QColor fill = Theme::onBrandGradient();
    fill.setAlphaF(float(fillOpacity));
    ContinuousCorners::paintCapsule(painter, bounds, fill, Theme::white(rimOpacity));

    const QRectF symbol(paddingX, (bounds.height() - symbolSize) / 2, symbolSize, symbolSize);
    Symbols::paint(painter, symbol, "arrow.up", symbolSize, Theme::white(1.0));
    painter.setFont(font);
    painter.setPen(Theme::white(1.0));
    // One pixel more than measured, as room for rounding.
    const QRectF label(symbol.right() + spacing, 0, textWidth + 1, bounds.height());
    painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft, text);
}

void VeilHint::paint(QPainter& painter, const QPointF& topLeft, qreal opacity) const
{
    if (opacity <= 0)
        return;
    // Multiplied into the caller's own opacity, which is put back afterwards.
    const qreal previous = painter.opacity();
    painter.setOpacity(previous * opacity);
    painter.drawImage(topLeft, m_image);
    painter.setOpacity(previous);
}

} // namespace nulva
