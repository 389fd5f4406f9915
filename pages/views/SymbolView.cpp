/*
 * Paints one named symbol in a theme colour, and repaints on a setter call only if the value
 * differs.
 */
#include "pages/views/SymbolView.h"

#include <cmath>

#include <QPainter>

#include "ui/theme/Symbols.h"
#include "ui/theme/Theme.h"

namespace nulva {

SymbolView::SymbolView(std::string symbol, qreal size, ThemeColor role, QWidget* parent)
    : QWidget(parent)
    , m_symbol(std::move(symbol))
    , m_size(size)
    , m_role(role)
{
    // Mouse events go through to the widget beneath, so a symbol can lie on a button without
    // blocking it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SymbolView::setSymbol(std::string symbol)
{
    if (symbol == m_symbol)
        return;
    m_symbol = std::move(symbol);
    update();
}

void SymbolView::setRole(ThemeColor role)
{
    if (role == m_role)
        return;
    m_role = role;
    update();
}

QSize SymbolView::sizeHint() const
{
    // Rounded up so that a fractional size is not cut.
    const int side = int(std::ceil(m_size));
    return {side, side};
}

void SymbolView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Symbols::paint(painter, QRectF(rect()), m_symbol, m_size, Theme::color(m_role, this));
}

} // namespace nulva
