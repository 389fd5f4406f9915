/*
 * Paints the widget's whole area as one rounded shape, looking the fill and border roles up in the
 * theme at each paint, so no resolved colour is kept between paints.
 */
#include "pages/views/ShapeView.h"

#include <QPainter>

#include "ui/theme/ContinuousCorners.h"
#include "ui/theme/Theme.h"

namespace nulva {

ShapeView::ShapeView(qreal radius, ThemeColor fill, std::optional<ThemeColor> border, QWidget* parent)
    : QWidget(parent)
    , m_radius(radius)
    , m_fill(fill)
    , m_border(border)
{
}

void ShapeView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = Theme::color(m_fill, this);
    const std::optional<QColor> border = m_border ? std::optional<QColor>(Theme::color(*m_border, this)) : std::nullopt;
    // The exact comparison holds because the constructor stores the -1 unchanged.
    if (m_radius == capsule)
        ContinuousCorners::paintCapsule(painter, QRectF(rect()), fill, border);
    else
        ContinuousCorners::paint(painter, QRectF(rect()), m_radius, fill, border);
}

} // namespace nulva
