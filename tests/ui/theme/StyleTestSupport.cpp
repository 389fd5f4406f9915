/*
 * Lets widget tests switch Reduce Motion on for a scope, wait for running animations, and play the
 * pointer entering or leaving.
 */
#include "tests/ui/theme/StyleTestSupport.h"

#include <algorithm>

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QHoverEvent>
#include <QWidget>

#include "tests/support/qt/SpinUntil.h"
#include "ui/style/AccessibilityOptions.h"

namespace nulva::test {

ReducedMotion::ReducedMotion()
    : m_before(AccessibilityOptions::shared().reduceMotion.value())
{
    AccessibilityOptions::shared().reduceMotion = true;
}

ReducedMotion::~ReducedMotion()
{
    // Restores the saved value instead of false, so nested scopes work.
    AccessibilityOptions::shared().reduceMotion = m_before;
}

void settle(QObject* root)
{
    // Looks the children up again on each pass, so animations started meanwhile count too; with
    // none, it is settled.
    spinUntil([root] {
        const auto animations = root->findChildren<QAbstractAnimation*>();
        return std::none_of(animations.begin(), animations.end(),
                            [](const QAbstractAnimation* a) { return a->state() == QAbstractAnimation::Running; });
    });
}

void hover(QWidget& widget, bool inside)
{
    const QPointF centre = QRectF(widget.rect()).center();
    const QPointF outside(-1, -1);
    const QPointF at = inside ? centre : outside;
    // Sent straight to the widget; the real pointer stays put.
    QHoverEvent event(inside ? QEvent::HoverEnter : QEvent::HoverLeave, at, widget.mapToGlobal(at),
                      inside ? outside : centre);
    QCoreApplication::sendEvent(&widget, &event);
}

} // namespace nulva::test
