/*
 * Closes the window on Escape without modifiers and leaves other keys, and Escape with a modifier,
 * to QWidget.
 */
#include "ui/theme/EscClosableWindow.h"

#include <QKeyEvent>

namespace nulva {

EscClosableWindow::EscClosableWindow(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
}

void EscClosableWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace nulva
