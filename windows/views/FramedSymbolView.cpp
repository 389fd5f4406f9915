/*
 * Paints one symbol over the widget's whole rectangle. The theme colour is looked up at each
 * paint, so a repaint is enough to show a new role.
 */
#include "windows/views/FramedSymbolView.h"

#include <QPainter>

#include "ui/theme/Symbols.h"
#include "ui/theme/Theme.h"

namespace nulva {

FramedSymbolView::FramedSymbolView(std::string symbol, qreal size, ThemeColor role, QSize frame, QWidget* parent)
    : QWidget(parent)
    , m_symbol(std::move(symbol))
    , m_size(size)
    , m_role(role)
{
    setFixedSize(frame);
    // Mouse events go through to the widget beneath the symbol.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FramedSymbolView::setRole(ThemeColor role)
{
    m_role = role;
    update();
}

void FramedSymbolView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Symbols::paint(painter, QRectF(rect()), m_symbol, m_size, Theme::color(m_role, this));
}

} // namespace nulva
