/*
 * Draws a check on a raised gradient disc whose size follows one animated scale. appear() moves
 * that scale, whose callback asks for a repaint, and paintEvent reads the value of the moment for
 * both the disc and the check.
 */
#include "exercises/views/DoneBadge.h"

#include <QPainter>

#include "exercises/views/HiddenFromAccessibility.h"
#include "exercises/views/RaisedDisc.h"
#include "ui/style/AccessibilityOptions.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/Theme.h"

namespace nulva {

DoneBadge::DoneBadge(QWidget* parent)
    : QWidget(parent)
    , m_scale(this, hiddenScale, [this] { update(); })
{
    hideFromAccessibility("nulva::DoneBadge");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(sizeHint());
}

QSize DoneBadge::sizeHint() const
{
    const int side = int(RaisedDisc::diameter) + 2 * RaisedDisc::margin;
    return {side, side};
}

void DoneBadge::appear()
{
    if (AccessibilityOptions::shared().reduceMotion.value()) {
        m_scale.set(1);
        return;
    }
    m_scale.set(hiddenScale);
    m_scale.springTo(1, AnimatedValue::Spring::badge);
}

void DoneBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPointF centre = QRectF(rect()).center();
    const qreal scale = m_scale.value();
    const qreal radius = RaisedDisc::diameter / 2;
    const QRectF disc(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    RaisedDisc::paint(painter, this, centre, scale, Theme::brandGradient(disc));
    // Scales the check about the disc's centre, not the widget's corner: at scale 0.3 a point 10
    // from the centre is drawn 3 from it, so the check stays in step with the disc.
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);
    Symbols::paint(painter, disc, "checkmark", symbolSize, Theme::onBrandGradient());
}

} // namespace nulva
