/*
 * Draws a gauge from three parts in a row: the drop as text, a bar with a mark, and the limit as
 * text. setValues() turns the readings into a TiltGaugeModel, caches its texts and starts the
 * fill's animation, and paintEvent() draws from these. The widths of the cached texts decide where
 * the bar lies, so layout and painting share the same helpers.
 */
#include "pages/views/TiltGauge.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

#include "pages/views/PageStyle.h"
#include "ui/theme/ContinuousCorners.h"
#include "ui/theme/MonospacedDigits.h"
#include "ui/theme/Theme.h"

namespace nulva {

TiltGauge::TiltGauge(QWidget* parent)
    : QWidget(parent)
    , m_fill(this, 0.0, [this] { update(); })
{
    setObjectName(QStringLiteral("popover.gauge"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Goes through the normal path so that the texts, the accessible name and the size hint are in
    // place before the first reading.
    setValues(0, 15, PostureState::upright);
}

void TiltGauge::setValues(double drop, double threshold, PostureState state)
{
    m_model = TiltGaugeModel(drop, threshold, state);
    const QString dropText = PageStyle::text(m_model.dropText());
    const QString limitText = PageStyle::text(m_model.limitText());
    // Only new texts can change the room the bar has.
    if (dropText != m_dropText || limitText != m_limitText) {
        m_dropText = dropText;
        m_limitText = limitText;
        setAccessibleName(PageStyle::text(m_model.accessibleText()));
        updateGeometry();
    }
    m_fill.animateTo(m_model.fill(), TiltGaugeModel::animationMilliseconds);
    // Needed besides the animation, since the mark, the colours or a text can change while the
    // fill stays the same.
    update();
}

int TiltGauge::dropWidth() const
{
    // The minimum width keeps the bar's left end still while the number of digits changes, as long
    // as the text fits in it.
    return std::max(MonospacedDigits::width(Theme::numberFont(), m_dropText), int(TiltGaugeModel::dropMinimumWidth));
}

int TiltGauge::limitWidth() const
{
    return int(std::ceil(QFontMetricsF(Theme::captionFont()).horizontalAdvance(m_limitText)));
}

// The bar gets what the texts leave. In a width of 300, with texts of 50 and 30 and a spacing of
// 8, it runs from 58 to 262. A gauge too narrow for both texts gives a width of zero, not a
// negative one.
QRectF TiltGauge::barRect() const
{
    const qreal left = dropWidth() + TiltGaugeModel::spacing;
    const qreal right = width() - limitWidth() - TiltGaugeModel::spacing;
    return {left, (height() - TiltGaugeModel::barHeight) / 2, std::max(right - left, 0.0), TiltGaugeModel::barHeight};
}

QSize TiltGauge::sizeHint() const
{
    const int text = int(std::ceil(QFontMetricsF(Theme::numberFont()).height()));
    // The 120 is the width wished for the bar; minimumSizeHint() leaves it out, so the bar may
    // shrink to nothing before the texts are squeezed.
    return {dropWidth() + limitWidth() + 2 * int(TiltGaugeModel::spacing) + 120,
            std::max(text, int(std::ceil(TiltGaugeModel::barHeight)))};
}

QSize TiltGauge::minimumSizeHint() const
{
    return {dropWidth() + limitWidth() + 2 * int(TiltGaugeModel::spacing), sizeHint().height()};
}

void TiltGauge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const QFontMetricsF number(Theme::numberFont());
    painter.setPen(Theme::textColor(m_model.dropRole(), this));
    MonospacedDigits::draw(painter, QPointF(0, (height() - number.height()) / 2 + number.ascent()),
                           Theme::numberFont(), m_dropText);

    const QRectF bar = barRect();
    const qreal w = bar.width();
    const qreal trackTop = bar.center().y() - TiltGaugeModel::trackHeight / 2;
    ContinuousCorners::paintCapsule(painter, QRectF(bar.left(), trackTop, w, TiltGaugeModel::trackHeight),
                                    Theme::color(ThemeColor::track, this), std::nullopt);
    // Even a fill of 0 shows a stub of the minimum width. On a bar of 200, a fill of 0.5 gives
    // 100.
    const qreal fill = std::max(m_fill.value() * w, TiltGaugeModel::minimumFillWidth);
    ContinuousCorners::paintCapsule(painter, QRectF(bar.left(), trackTop, fill, TiltGaugeModel::trackHeight),
                                    Theme::color(m_model.fillRole(), this), std::nullopt);
    // Painted after the fill, so the mark stays visible when the fill passes it.
    ContinuousCorners::paint(painter, QRectF(bar.left() + m_model.markX(w), bar.top(), TiltGaugeModel::markWidth,
                                             TiltGaugeModel::barHeight),
                             TiltGaugeModel::markRadius, Theme::color(ThemeColor::secondaryText, this), std::nullopt);

    const QFontMetricsF caption(Theme::captionFont());
    painter.setFont(Theme::captionFont());
    painter.setPen(Theme::textColor(ThemeColor::tertiaryText, this));
    painter.drawText(QPointF(width() - limitWidth(), (height() - caption.height()) / 2 + caption.ascent()), m_limitText);
}

} // namespace nulva
