/*
 * Draws a round button whose resting and hovered looks both come from ButtonLook, blended by an
 * animated hover value. Pointer events and changes of the enabled state meet in hoverChanged,
 * which sets the target of that value. The press is kept out of the blend: it acts only through
 * the scale of the current look.
 */
#include "ui/theme/NulvaIconButton.h"

#include <QEvent>
#include <QPainter>

#include "ui/theme/ButtonPainting.h"
#include "ui/theme/PointingHandCursor.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/Theme.h"

namespace nulva {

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
    PointingHandCursor::attach(this);
}

ButtonLook NulvaIconButton::look() const
{
    return ButtonLook::of(ButtonStyle::icon, ButtonState{isEnabled(), m_isHovering, isDown()}, false, m_side);
}

QSize NulvaIconButton::sizeHint() const
{
    return {m_side, m_side};
}

bool NulvaIconButton::event(QEvent* event)
{
    if (const std::optional<bool> inside = ButtonPainting::hoverChange(*event)) {
        m_isHovering = *inside;
        hoverChanged(false);
    }
    return QAbstractButton::event(event);
}

void NulvaIconButton::changeEvent(QEvent* event)
{
    // Enabling or disabling under the pointer changes showsHover without any hover event, so the
    // hover value is set again here, at once.
    if (event->type() == QEvent::EnabledChange)
        hoverChanged(true);
    QAbstractButton::changeEvent(event);
}

bool NulvaIconButton::hitButton(const QPoint& pos) const
{
    // Only the circle takes clicks, not the corners of the square. Half a pixel is added to
    // measure from the pixel's middle. With a side of 28 the radius squared is 196: pixel (14, 0)
    // gives 0.25 + 182.25 = 182.5 and hits, pixel (0, 0) gives 364.5 and misses.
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
        m_hover.hoverTo(target);
}

void NulvaIconButton::paintEvent(QPaintEvent*)
{
    const bool enabled = isEnabled();
    // Both ends of the blend are taken as not pressed, so a press cannot alter the colours halfway
    // through a fade.
    const ButtonLook rest = ButtonLook::of(ButtonStyle::icon, ButtonState{enabled, false, false}, false, m_side);
    const ButtonLook hovered = ButtonLook::of(ButtonStyle::icon, ButtonState{enabled, true, false}, false, m_side);
    const double hover = m_hover.value();

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square(0, 0, m_side, m_side);
    // The press takes hold at once, about the centre.
    const qreal scale = look().scale;
    // Moving the centre to the origin, scaling and moving back keeps the centre in place; scaling
    // alone would pull the button towards its top left corner.
    painter.translate(square.center());
    painter.scale(scale, scale);
    painter.translate(-square.center());
    // Without a colour from the blend no circle is drawn, and the symbol stands alone.
    if (const auto circle = ButtonPainting::mix(ButtonPainting::fill(rest, this), ButtonPainting::fill(hovered, this), hover)) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(*circle);
        painter.drawEllipse(square);
    }
    const auto ink = [this](const ButtonLook& look) {
        switch (look.ink) {
        case ButtonInk::tint:
            return Theme::color(m_tint, this);
        case ButtonInk::hoverTint:
            return Theme::color(m_hoverTint, this);
        default:
            return Theme::color(look.text, this);
        }
    };
    Symbols::paint(painter, square, m_symbol, m_symbolSize, ButtonPainting::mix(ink(rest), ink(hovered), hover));
}

} // namespace nulva
