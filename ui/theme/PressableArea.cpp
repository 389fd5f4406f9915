/*
 * Shrinks a button and everything inside it by drawing the finished picture through a graphics
 * effect. Presses and releases give m_scale a new target from ButtonLook, and its callback hands
 * each value to the effect, which redraws. The button paints nothing itself, and its size comes
 * from the content's layout, so the scaling never moves or resizes a child.
 */
#include "ui/theme/PressableArea.h"

#include <QEvent>
#include <QGraphicsEffect>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/style/ButtonLook.h"

namespace nulva {

namespace {

// Draws the widget and its children scaled about the centre: child widgets cannot be scaled
// by the widget's own painter.
class ScaleEffect final : public QGraphicsEffect {
public:
    explicit ScaleEffect(QObject* parent)
        : QGraphicsEffect(parent)
    {
    }

    void setScale(qreal scale)
    {
        // An unchanged scale asks for no redraw.
        if (scale == m_scale)
            return;
        m_scale = scale;
        update();
    }

protected:
    void draw(QPainter* painter) override
    {
        // At rest the source is drawn directly, which avoids the pixmap and its resampling.
        if (m_scale == 1.0) {
            drawSource(painter);
            return;
        }
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
        const QRectF bounds = boundingRect();
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        // Moves the centre to the origin, scales, and moves it back. With a centre at x = 50 and a
        // scale of 0.985, the left edge at 0 lands at 50 - 50 * 0.985 = 0.75.
        painter->translate(bounds.center());
        painter->scale(m_scale, m_scale);
        painter->translate(-bounds.center());
        painter->drawPixmap(offset, pixmap);
        painter->restore();
    }

private:
    qreal m_scale = 1.0;
};

} // namespace

PressableArea::PressableArea(QWidget* parent)
    : QAbstractButton(parent)
    , m_layout(new QVBoxLayout(this))
    , m_scale(this, 1.0, [this] {
        // There is no effect until the constructor body sets one, hence the check. The cast relies
        // on that effect being a ScaleEffect, so no other kind may be set on this widget.
        if (auto* effect = static_cast<ScaleEffect*>(graphicsEffect()))
            effect->setScale(m_scale.value());
    })
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    // The content draws as it would in any container, not in a button's colours.
    setForegroundRole(QPalette::WindowText);
    setBackgroundRole(QPalette::Window);
    setGraphicsEffect(new ScaleEffect(this));
    connect(this, &QAbstractButton::pressed, this, &PressableArea::pressChanged);
    connect(this, &QAbstractButton::released, this, &PressableArea::pressChanged);
}

QSize PressableArea::sizeHint() const
{
    return m_layout->sizeHint();
}

void PressableArea::changeEvent(QEvent* event)
{
    // Returns to full size at once, so an area disabled during a press does not stay shrunk.
    if (event->type() == QEvent::EnabledChange)
        m_scale.set(1.0);
    QAbstractButton::changeEvent(event);
}

void PressableArea::pressChanged()
{
    m_scale.hoverTo(ButtonLook::of(ButtonStyle::pressable, ButtonState{isEnabled(), false, isDown()}).scale);
}

// The content draws itself.
void PressableArea::paintEvent(QPaintEvent*)
{
}

} // namespace nulva
