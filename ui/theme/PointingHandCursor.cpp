/*
 * Filters a widget's events to switch its cursor whenever its enabled state changes.
 */
#include "ui/theme/PointingHandCursor.h"

#include <QEvent>
#include <QWidget>

namespace nulva {

PointingHandCursor::PointingHandCursor(QWidget* widget)
    : QObject(widget)
{
    widget->installEventFilter(this);
}

void PointingHandCursor::attach(QWidget* widget)
{
    // A second attach finds the helper already among the widget's direct children and does
    // nothing, as does a null widget.
    if (!widget || widget->findChild<PointingHandCursor*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    new PointingHandCursor(widget);
    apply(widget);
}

bool PointingHandCursor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        apply(static_cast<QWidget*>(watched));
    // The event is only observed, so the widget still handles it.
    return false;
}

void PointingHandCursor::apply(QWidget* widget)
{
    if (widget->isEnabled())
        widget->setCursor(Qt::PointingHandCursor);
    else
        widget->unsetCursor();
}

} // namespace nulva
