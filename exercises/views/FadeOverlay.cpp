/*
 * Covers a widget with a picture taken of it and lowers the picture's opacity to 0, at which point
 * the overlay deletes itself.
 */
#include "exercises/views/FadeOverlay.h"

#include <QPainter>

namespace nulva {

// The overlay is the target's sibling, not its child, so it stays visible when the caller hides
// the target.
FadeOverlay::FadeOverlay(QWidget* target)
    : QWidget(target->parentWidget())
    , m_picture(target->grab())
    , m_opacity(this, 1.0, [this] {
        update();
        // Deferred, because this callback belongs to m_opacity, a member of the object being
        // deleted.
        if (m_opacity.value() <= 0)
            deleteLater();
    })
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(target->geometry());
    raise();
    show();
}

// Null when there is nothing visible to fade. Otherwise the overlay belongs to the target's parent
// and a kept pointer goes stale once the fade ends.
FadeOverlay* FadeOverlay::fadeOut(QWidget* target, int milliseconds)
{
    if (!target || !target->parentWidget() || !target->isVisible())
        return nullptr;
    auto* overlay = new FadeOverlay(target);
    overlay->m_opacity.animateTo(0, milliseconds, QEasingCurve::OutCubic);
    return overlay;
}

FadeOverlay* FadeOverlay::fadeOut(QWidget* target, AnimatedValue::Spring spring)
{
    if (!target || !target->parentWidget() || !target->isVisible())
        return nullptr;
    auto* overlay = new FadeOverlay(target);
    overlay->m_opacity.springTo(0, spring);
    return overlay;
}

void FadeOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setOpacity(std::clamp(m_opacity.value(), 0.0, 1.0));
    painter.drawPixmap(0, 0, m_picture);
}

} // namespace nulva
