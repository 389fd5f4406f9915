/*
 * Keeps a label's text colour in step with its role, ground and window, and replaces QLabel's
 * drawing in two modes, elided text and equal-width digits. applyColor does the colouring;
 * construction, a new role, palette or parent changes, showing and painting all lead to it. When
 * both modes are on, the digits win, in the size hints as in paintEvent.
 */
#include "ui/theme/ThemedLabel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include "ui/theme/MonospacedDigits.h"
#include "ui/theme/Theme.h"

namespace nulva {

ThemedLabel::ThemedLabel(const QFont& font, ThemeColor role, QWidget* parent)
    : QLabel(parent)
    , m_role(role)
{
    setFont(font);
    applyColor();
}

void ThemedLabel::setRole(ThemeColor role)
{
    m_role = role;
    applyColor();
}

void ThemedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    // The window took another look; setting an equal palette again sends nothing.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        applyColor();
}

void ThemedLabel::showEvent(QShowEvent* event)
{
    applyColor();
    QLabel::showEvent(event);
}

void ThemedLabel::setMonospacedDigits(bool on)
{
    m_monospacedDigits = on;
    // The mode changes the size hints, so the layout has to ask for them again; update alone would
    // repaint at the old size.
    updateGeometry();
    update();
}

int ThemedLabel::monospacedWidth(const QString& text) const
{
    return MonospacedDigits::width(font(), text);
}

void ThemedLabel::setElideMode(Qt::TextElideMode mode)
{
    m_elideMode = mode;
    updateGeometry();
    update();
}

QSize ThemedLabel::sizeHint() const
{
    if (!m_monospacedDigits)
        return QLabel::sizeHint();
    const QMargins margins = contentsMargins();
    return {monospacedWidth(text()) + margins.left() + margins.right(),
            QFontMetrics(font()).height() + margins.top() + margins.bottom()};
}

QSize ThemedLabel::minimumSizeHint() const
{
    // sizeHint still asks for the full text, so a layout can give it that room and shrink the
    // label down to the ellipsis when space runs out.
    if (m_elideMode != Qt::ElideNone && !m_monospacedDigits) {
        const QMargins margins = contentsMargins();
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(QStringLiteral("…")) + margins.left() + margins.right(),
                metrics.height() + margins.top() + margins.bottom()};
    }
    return m_monospacedDigits ? sizeHint() : QLabel::minimumSizeHint();
}

// Resolved again when drawn: the window's appearance may have changed without a new palette.
void ThemedLabel::paintEvent(QPaintEvent* event)
{
    applyColor();
    if (m_elideMode != Qt::ElideNone && !m_monospacedDigits) {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        const QRect area = contentsRect();
        painter.drawText(area, int(alignment()) | Qt::TextSingleLine,
                         fontMetrics().elidedText(text(), m_elideMode, area.width()));
        return;
    }
    if (!m_monospacedDigits) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetricsF metrics(font());
    const QRectF area = contentsRect();
    // Text is drawn from its baseline, not its top: in an area 20 high starting at 0, a font of
    // height 16 and ascent 12 gets (20 - 16) / 2 + 12 = 14.
    const qreal baseline = area.top() + (area.height() - metrics.height()) / 2 + metrics.ascent();
    MonospacedDigits::draw(painter, QPointF(area.left(), baseline), font(), text());
}

void ThemedLabel::applyColor()
{
    const QColor color = Theme::textColor(m_role, this);
    // Stops a loop: setPalette below sends a PaletteChange, changeEvent calls back here, and the
    // second pass finds nothing to do. A matching colour that was never set on the palette does
    // not count.
    if (palette().color(QPalette::WindowText) == color && palette().isBrushSet(QPalette::Active, QPalette::WindowText))
        return;
    QPalette themed = palette();
    themed.setColor(QPalette::WindowText, color);
    themed.setColor(QPalette::Text, color);
    setPalette(themed);
}

} // namespace nulva
