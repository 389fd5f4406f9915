#include "ui/theme/NulvaIconButton.h"

#include <QEvent>
#include <QPainter>

#include "ui/theme/DynamicColor.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/Theme.h"

namespace nulva {

namespace {

constexpr int hoverMilliseconds = 120;
constexpr qreal pressedScale = 0.92;

} // namespace

NulvaIconButton::NulvaIconButton(std::string symbol, int side, qreal symbolSize, ThemeColor tint,
                                 ThemeColor hoverTint, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(std::move(symbol))
    , m_side(side)
    , m_symbolSize(symbolSize)
    , m_tint(tint)
    , m_hoverTint(hoverTint)
    , m_hover(this, 0.0, [this] { update(); })
{
    setAttribute(Qt::WA_Hover);
    setFixedSize(side, side);
    setFocusPolicy(Qt::TabFocus);
}

QSize NulvaIconButton::sizeHint() const
{
    return {m_side, m_side};
}

bool NulvaIconButton::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
        m_isHovering = true;
        hoverChanged(false);
        break;
    case QEvent::HoverLeave:
        m_isHovering = false;
        hoverChanged(false);
        break;
    default:
        break;
    }
    return QAbstractButton::event(event);
}

void NulvaIconButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        hoverChanged(true);
    QAbstractButton::changeEvent(event);
}

bool NulvaIconButton::hitButton(const QPoint& pos) const
{
    const QPointF centre = QRectF(rect()).center();
    const qreal dx = pos.x() + 0.5 - centre.x();
    const qreal dy = pos.y() + 0.5 - centre.y();
    const qreal radius = m_side / 2.0;
    return dx * dx + dy * dy <= radius * radius;
}

void NulvaIconButton::hoverChanged(bool immediately)
{
    const double target = showsHover() ? 1.0 : 0.0;
    if (immediately)
        m_hover.set(target);
    else
        m_hover.animateTo(target, hoverMilliseconds, QEasingCurve::OutCubic);
    if (showsHover())
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void NulvaIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square(0, 0, m_side, m_side);
    if (isDown()) {
        // The press takes hold at once, about the centre.
        painter.translate(square.center());
        painter.scale(pressedScale, pressedScale);
        painter.translate(-square.center());
    }
    QColor icon = Theme::color(ThemeColor::tertiaryText, this);
    if (isEnabled()) {
        const double hover = m_hover.value();
        if (hover > 0) {
            QColor circle = Theme::color(ThemeColor::surfaceRaised, this);
            circle.setAlphaF(hover);
            painter.setPen(Qt::NoPen);
            painter.setBrush(circle);
            painter.drawEllipse(square);
        }
        icon = mixColors(Theme::color(m_tint, this), Theme::color(m_hoverTint, this), hover);
    }
    Symbols::paint(painter, square, m_symbol, m_symbolSize, icon);
}

} // namespace nulva
