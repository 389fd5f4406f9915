/*
 * Lays the given controls in a row inside a new widget that keeps its own size; it is returned
 * without a parent, for the caller to place.
 */
#include "windows/views/ControlGroup.h"

#include <QHBoxLayout>
#include <QWidget>

namespace nulva {

QWidget* controlGroup(std::initializer_list<QWidget*> controls)
{
    auto* group = new QWidget;
    auto* row = new QHBoxLayout(group);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (QWidget* control : controls)
        row->addWidget(control, 0, Qt::AlignVCenter);
    group->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return group;
}

} // namespace nulva
