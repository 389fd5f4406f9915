/*
 * Paints a push button by blending the looks ButtonLook gives for its style and state. Hover
 * events and the pressed and released signals set the targets of two animated values, m_hover and
 * m_press, whose callbacks repaint. The paint mixes fill, border and label colour by the first and
 * the opacity by the second. look() answers for the real state at once, so the size hints and the
 * choice between easing and jumping do not depend on a running animation.
 */
#include "ui/theme/NulvaTextButton.h"

#include <algorithm>

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include "ui/theme/ButtonPainting.h"
#include "ui/theme/ContinuousCorners.h"
#include "ui/theme/PointingHandCursor.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeGround.h"

namespace nulva {

QColor brightened(const QColor& color, double amount)
{
    auto raise = [amount](float component) { return std::clamp(component + amount, 0.0, 1.0); };
    return QColor::fromRgbF(raise(color.redF()), raise(color.greenF()), raise(color.blueF()), color.alphaF());
}

NulvaTextButton::NulvaTextButton(ButtonStyle style, const QString& text, QWidget* parent)
    : QPushButton(text, parent)
    , m_style(style)
    , m_hover(this, 0.0, [this] { update(); })
    , m_press(this, 0.0, [this] { update(); })
{
    // Makes Qt send hover events and not only enter and leave events; event() passes them to
    // ButtonPainting.
    setAttribute(Qt::WA_Hover);
    setFont(Theme::font(look().font));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    PointingHandCursor::attach(this);
    // An opaque face is the label's ground; hovered, the least contrasting it reaches.
    const ButtonLook hovered = ButtonLook::of(style, ButtonState{true, true, false}, false);
    if (hovered.fill && hovered.fillOpacity >= 1)
        ThemeGround::set(this, *hovered.fill);
    connect(this, &QAbstractButton::pressed, this, &NulvaTextButton::pressChanged);
    connect(this, &QAbstractButton::released, this, &NulvaTextButton::pressChanged);
}

ButtonLook NulvaTextButton::look() const
{
    // Built anew on each call, so a caller must update m_isHovering or m_fullWidth first to get
    // the new look.
    return ButtonLook::of(m_style, ButtonState{isEnabled(), m_isHovering, isDown()}, m_fullWidth);
}

void NulvaTextButton::setFullWidth(bool fullWidth)
{
    if (m_fullWidth == fullWidth)
        return;
    m_fullWidth = fullWidth;
    // Expanding lets a layout stretch the button past its hint, while Fixed holds it to the
    // label's width.
    setSizePolicy(fullWidth ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateGeometry();
}

QSize NulvaTextButton::sizeHint() const
{
    const ButtonLook metrics = look();
    const QFontMetrics font(this->font());
    const int width = font.horizontalAdvance(text()) + 2 * int(metrics.horizontalPadding);
    // The minimum height wins over a small font: with a minimum of 32, a font 16 high and 6 of
    // padding need only 28, so the button is 32 high.
    const int height = std::max(int(metrics.minimumHeight), font.height() + 2 * int(metrics.verticalPadding));
    return {width, height};
}

QSize NulvaTextButton::minimumSizeHint() const
{
    return sizeHint();
}

bool NulvaTextButton::event(QEvent* event)
{
    // An empty result means the event says nothing about hovering, so the flag stays as it is. The
    // flag is set before hoverChanged(), which reads it through showsHover() and look(), and the
    // base class still gets the event.
    if (const std::optional<bool> inside = ButtonPainting::hoverChange(*event)) {
        m_isHovering = *inside;
        hoverChanged(false);
    }
    return QPushButton::event(event);
}

void NulvaTextButton::changeEvent(QEvent* event)
{
    // A button disabled or enabled under the pointer changes its look at once, with no new
    // hover event.
    if (event->type() == QEvent::EnabledChange) {
        hoverChanged(true);
        // Ends a press cut short by the change, so that no dimming is left behind.
        m_press.set(0.0);
    }
    QPushButton::changeEvent(event);
}

void NulvaTextButton::hoverChanged(bool immediately)
{
    // The target comes from showsHover(), so a disabled button goes to 0 even with the pointer
    // still over it, and returns to 1 when enabled there.
    const double target = showsHover() ? 1.0 : 0.0;
    if (immediately || !look().animatesHover)
        m_hover.set(target);
    else
        m_hover.hoverTo(target);
}

void NulvaTextButton::pressChanged()
{
    // Serves both the pressed and the released signal, and isDown() tells which of them has just
    // happened.
    const double target = isDown() ? 1.0 : 0.0;
    if (look().animatesPress)
        m_press.hoverTo(target);
    else
        m_press.set(target);
}

namespace {

// The label reads on the button's own fill where that covers what lies under it, else on the
// ground the button stands on.
QColor labelInk(const ButtonLook& look, const QWidget* button)
{
    // A missing or translucent fill lets the parent's ground show through, so the ink is chosen
    // for that ground instead.
    const ThemeColor ground =
        look.fill && look.fillOpacity >= 1 ? *look.fill : ThemeGround::of(button->parentWidget());
    return ThemeGround::textColor(look.text, ground, Theme::isDark(button));
}

} // namespace

void NulvaTextButton::paintEvent(QPaintEvent*)
{
    const bool enabled = isEnabled();
    // These are the fixed ends of the blends, not the current state. Of the pressed look only the
    // opacity is used; the corner radius, padding and font do not change with hover, so the label
    // stays put.
    const ButtonLook rest = ButtonLook::of(m_style, ButtonState{enabled, false, false}, m_fullWidth);
    const ButtonLook hovered = ButtonLook::of(m_style, ButtonState{enabled, true, false}, m_fullWidth);
    const ButtonLook pressed = ButtonLook::of(m_style, ButtonState{enabled, true, true}, m_fullWidth);
    const double hover = m_hover.value();

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(ButtonPainting::mix(rest.opacity, pressed.opacity, m_press.value()));
    const QRectF shape(rect());
    ContinuousCorners::paint(painter, shape, rest.cornerRadius,
                             ButtonPainting::mix(ButtonPainting::fill(rest, this), ButtonPainting::fill(hovered, this), hover),
                             ButtonPainting::mix(ButtonPainting::border(rest, this), ButtonPainting::border(hovered, this), hover));
    painter.setPen(ButtonPainting::mix(labelInk(rest, this), labelInk(hovered, this), hover));
    painter.setFont(font());
    painter.drawText(shape.adjusted(rest.horizontalPadding, 0, -rest.horizontalPadding, 0), Qt::AlignCenter, text());
}

} // namespace nulva
