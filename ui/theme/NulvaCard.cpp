/*
 * Paints its own rounded background and border, while a padded vertical layout, owned by the card,
 * arranges the content. The surface colour is also set as the card's ground through ThemeGround.
 */
#include "ui/theme/NulvaCard.h"

#include <QPainter>
#include <QVBoxLayout>

#include "ui/theme/ContinuousCorners.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeGround.h"

namespace nulva {

NulvaCard::NulvaCard(int padding, QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    ThemeGround::set(this, ThemeColor::surface);
    m_layout->setContentsMargins(padding, padding, padding, padding);
}

void NulvaCard::setIncreasedContrast(bool on)
{
    // Setting the value already held returns early, so it costs no repaint.
    if (m_increasedContrast == on)
        return;
    m_increasedContrast = on;
    update();
}

void NulvaCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    ContinuousCorners::paint(painter, QRectF(rect()), cornerRadius, Theme::color(ThemeColor::surface, this),
                             Theme::color(m_increasedContrast ? ThemeColor::borderStrong : ThemeColor::hairline, this));
}

} // namespace nulva
