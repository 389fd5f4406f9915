/*
 * Draws one filled line over its whole rectangle, picking the colour from the theme at each paint,
 * so switching contrast needs only a repaint.
 */
#include "ui/theme/NulvaDivider.h"

#include <QPainter>

#include "ui/theme/Theme.h"

namespace nulva {

NulvaDivider::NulvaDivider(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Clicks and pointer moves pass through to the widget beneath the line.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void NulvaDivider::setIncreasedContrast(bool on)
{
    if (m_increasedContrast == on)
        return;
    m_increasedContrast = on;
    update();
}

QSize NulvaDivider::sizeHint() const
{
    return {1, 1};
}

void NulvaDivider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::color(m_increasedContrast ? ThemeColor::border : ThemeColor::hairline, this));
}

} // namespace nulva
