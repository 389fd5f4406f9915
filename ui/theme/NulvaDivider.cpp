#include "ui/theme/NulvaDivider.h"

#include <QPainter>

#include "ui/theme/Theme.h"

namespace nulva {

NulvaDivider::NulvaDivider(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize NulvaDivider::sizeHint() const
{
    return {1, 1};
}

// No desktop reports increased contrast: the divider is always the hairline.
void NulvaDivider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::color(ThemeColor::hairline, this));
}

} // namespace nulva
