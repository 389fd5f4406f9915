#include "ui/theme/NulvaPrimaryButton.h"

#include <algorithm>

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "ui/theme/DynamicColor.h"
#include "ui/theme/Theme.h"

namespace nulva {

namespace {

constexpr int horizontalPadding = 12;
constexpr int verticalPadding = 4;
constexpr int minimumButtonHeight = 32;
constexpr qreal cornerRadius = 7;
constexpr int feedbackMilliseconds = 120;
constexpr double brightening = 0.05;
constexpr double pressedOpacity = 0.85;

} // namespace

QColor brightened(const QColor& color, double amount)
{
    auto raise = [amount](float component) { return std::clamp(component + amount, 0.0, 1.0); };
    return QColor::fromRgbF(raise(color.redF()), raise(color.greenF()), raise(color.blueF()), color.alphaF());
}

NulvaPrimaryButton::NulvaPrimaryButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
    , m_hover(this, 0.0, [this] { update(); })
    , m_press(this, 0.0, [this] { update(); })
{
    setAttribute(Qt::WA_Hover);
    setFont(Theme::labelFont());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::pressed, this, [this] {
        m_press.animateTo(1.0, feedbackMilliseconds, QEasingCurve::OutCubic);
    });
    connect(this, &QAbstractButton::released, this, [this] {
        m_press.animateTo(0.0, feedbackMilliseconds, QEasingCurve::OutCubic);
    });
}

void NulvaPrimaryButton::setFullWidth(bool fullWidth)
{
    if (m_fullWidth == fullWidth)
        return;
    m_fullWidth = fullWidth;
    setSizePolicy(fullWidth ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateGeometry();
}

QSize NulvaPrimaryButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int width = metrics.horizontalAdvance(text()) + 2 * horizontalPadding;
    const int height = std::max(minimumButtonHeight, metrics.height() + 2 * verticalPadding);
    return {width, height};
}

QSize NulvaPrimaryButton::minimumSizeHint() const
{
    return sizeHint();
}

bool NulvaPrimaryButton::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
        m_isHovering = true;
        hoverChanged(false);
        break;
    case QEvent::HoverLeave:
        m_isHovering = false;
        hoverChanged(false);
        break;
    default:
        break;
    }
    return QPushButton::event(event);
}

void NulvaPrimaryButton::changeEvent(QEvent* event)
{
    // A button disabled or enabled under the pointer changes its look at once, with no new
    // hover event.
    if (event->type() == QEvent::EnabledChange)
        hoverChanged(true);
    QPushButton::changeEvent(event);
}

void NulvaPrimaryButton::hoverChanged(bool immediately)
{
    const double target = showsHover() ? 1.0 : 0.0;
    if (immediately)
        m_hover.set(target);
    else
        m_hover.animateTo(target, feedbackMilliseconds, QEasingCurve::OutCubic);
    if (showsHover())
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void NulvaPrimaryButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(1.0 - (1.0 - pressedOpacity) * m_press.value());

    QColor fill;
    QColor ink;
    if (isEnabled()) {
        const QColor green = Theme::color(ThemeColor::green, this);
        fill = mixColors(green, brightened(green, brightening), m_hover.value());
        ink = Theme::color(ThemeColor::onGreen, this);
    } else {
        fill = Theme::color(ThemeColor::track, this);
        ink = Theme::color(ThemeColor::tertiaryText, this);
    }
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(shape, fill);

    painter.setPen(ink);
    painter.setFont(font());
    painter.drawText(rect().adjusted(horizontalPadding, 0, -horizontalPadding, 0), Qt::AlignCenter, text());
}

} // namespace nulva
