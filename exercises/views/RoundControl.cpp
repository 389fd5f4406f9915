/*
 * Draws a round button and its caption by hand on top of QAbstractButton, which supplies the
 * clicks. Hover and press each drive an animated value from 0 to 1; every step asks for a repaint,
 * and the paint reads both values to mix the fill and size the circle.
 */
#include "exercises/views/RoundControl.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include "exercises/views/TextLines.h"
#include "ui/theme/ButtonPainting.h"
#include "ui/theme/PointingHandCursor.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/Theme.h"

namespace nulva {

namespace {

constexpr double prominentHoverOpacity = 0.88;

} // namespace

RoundControl::RoundControl(int size, bool prominent, QWidget* parent)
    : QAbstractButton(parent)
    , m_size(size)
    , m_prominent(prominent)
    , m_hover(this, 0.0, [this] { update(); })
    , m_press(this, 0.0, [this] { update(); })
{
    // Makes Qt send the hover events that event() looks for.
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    setFont(Theme::captionStrongFont());
    PointingHandCursor::attach(this);
    connect(this, &QAbstractButton::pressed, this, [this] { m_press.hoverTo(1); });
    connect(this, &QAbstractButton::released, this, [this] { m_press.hoverTo(0); });
}

void RoundControl::setFace(const std::string& symbol, const QString& caption)
{
    // The same face again costs neither a new layout nor a repaint.
    if (symbol == m_symbol && caption == text())
        return;
    m_symbol = symbol;
    setText(caption);
    setAccessibleName(caption);
    // The caption's width is part of the size hint, so the layout has to ask again.
    updateGeometry();
    update();
}

void RoundControl::setValue(const QString& value)
{
    m_value = value;
    setAccessibleDescription(value);
}

double RoundControl::scale() const
{
    // Half pressed, at 0.5, this gives 1 - 0.08 * 0.5 = 0.96.
    return 1 - (1 - pressedScale) * m_press.value();
}

QSize RoundControl::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Rounded up, so a caption with a fractional width is not elided at the hinted size.
    const int width = std::max({minimumWidth, m_size, int(std::ceil(metrics.horizontalAdvance(text())))});
    return {width, boxHeight + captionSpacing + TextLines::lineHeight(font())};
}

bool RoundControl::event(QEvent* event)
{
    // Empty for events that do not change the hover; either way the event goes on to the base
    // class.
    if (const std::optional<bool> inside = ButtonPainting::hoverChange(*event)) {
        m_isHovering = *inside;
        m_hover.hoverTo(m_isHovering ? 1 : 0);
    }
    return QAbstractButton::event(event);
}

bool RoundControl::hitButton(const QPoint& pos) const
{
    // The caption and the corners round the circle take clicks too.
    return rect().contains(pos);
}

void RoundControl::paintEvent(QPaintEvent*)
{
    // The page paints before its first values arrive: an empty circle would flash.
    if (m_symbol.empty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Centred in the box, not in the widget: a 38-point circle spans 7 to 45, on one centre line
    // with a 52-point one, and their captions start at the same height.
    const QPointF centre(width() / 2.0, boxHeight / 2.0);
    const double hover = m_hover.value();
    QColor fill;
    if (m_prominent) {
        fill = Theme::color(ThemeColor::green, this);
        fill.setAlphaF(float(ButtonPainting::mix(1.0, prominentHoverOpacity, hover)));
    } else {
        fill = ButtonPainting::mix(Theme::color(ThemeColor::surfaceRaised, this), Theme::color(ThemeColor::track, this),
                                   hover);
    }
    const qreal radius = m_size / 2.0 * scale();
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(centre, radius, radius);

    // Uses the unscaled size, so the symbol keeps still while the circle shrinks under it.
    const QRectF box(centre.x() - m_size / 2.0, centre.y() - m_size / 2.0, m_size, m_size);
    Symbols::paint(painter, box, m_symbol, m_prominent ? 20 : 14,
                   Theme::color(m_prominent ? ThemeColor::onGreen : ThemeColor::primaryText, this));

    const QFontMetricsF metrics(font());
    painter.setPen(Theme::color(ThemeColor::secondaryText, this));
    const QRect caption(0, boxHeight + captionSpacing, width(), TextLines::lineHeight(font()));
    // The layout may give less than the size hint; a caption that no longer fits ends in an
    // ellipsis.
    painter.drawText(caption, Qt::AlignHCenter | Qt::AlignVCenter, metrics.elidedText(text(), Qt::ElideRight, width()));
}

} // namespace nulva
