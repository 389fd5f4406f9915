/*
 * Shows the latest entry in a fixed-size window and tells a drag from a click. The setters store a
 * value and ask for a repaint; paintEvent draws from what is stored. The press, move and release
 * handlers share m_pressedAt, which is set only while the left button is held after a press here,
 * and m_dragging. prepare() has to run before the first show.
 */
#include "widget/views/WidgetWindow.h"

#include <utility>

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleHints>
#include <QSurfaceFormat>

#include "platform/appkit/qt/X11WindowState.h"
#include "widget/views/WidgetPainter.h"

namespace nulva {

WidgetWindow::WidgetWindow(WidgetFamily family, bool translucent)
    : m_family(family)
    , m_translucent(translucent)
{
    setFlags(Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnBottomHint);
    if (translucent) {
        // The alpha channel must be requested before create() makes the native window.
        QSurfaceFormat surface = format();
        surface.setAlphaBufferSize(8);
        setFormat(surface);
    }
    const WidgetSize size = WidgetFamilies::size(family);
    const QSize fixed(static_cast<int>(size.width), static_cast<int>(size.height));
    resize(fixed);
    setMinimumSize(fixed);
    setMaximumSize(fixed);
}

void WidgetWindow::prepare()
{
    // Makes the native window without showing it, so the role and states have something to be set
    // on.
    create();
    platform::X11WindowState::setRole(this, QString::fromLatin1(role));
    platform::X11WindowState::setStates(
        this, {"_NET_WM_STATE_BELOW", "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"},
        true);
}

void WidgetWindow::setEntry(NulvaWidgetEntry entry)
{
    m_entry = std::move(entry);
    update();
}

void WidgetWindow::setAppearance(WidgetAppearance appearance)
{
    m_appearance = appearance;
    update();
}

void WidgetWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF bounds(QPointF(0, 0), QSizeF(size()));
    if (m_translucent) {
        // Source mode replaces the old pixels; painting transparent over them would change
        // nothing.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(bounds, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath rounded;
        rounded.addRoundedRect(bounds, cornerRadius, cornerRadius);
        painter.setClipPath(rounded);
    }
    if (m_entry)
        paintWidget(painter, bounds, *m_entry, m_family, m_appearance);
    else
        painter.fillRect(bounds, widgetColor(WidgetPalette::background, m_appearance));
}

void WidgetWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressedAt = event->globalPosition().toPoint();
    m_startPosition = position();
    m_dragging = false;
}

void WidgetWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressedAt || !(event->buttons() & Qt::LeftButton))
        return;
    // Global positions are used because the window itself moves under the pointer.
    const QPoint moved = event->globalPosition().toPoint() - *m_pressedAt;
    // With a drag distance of 10, a move of 6 right and 3 down counts as 9 and stays a click. Once
    // dragging, smaller distances move the window too.
    if (!m_dragging && moved.manhattanLength() < QGuiApplication::styleHints()->startDragDistance())
        return;
    m_dragging = true;
    setPosition(m_startPosition + moved);
}

void WidgetWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressedAt)
        return;
    m_pressedAt.reset();
    // A drag ends in onMoved and never also in onClick.
    if (m_dragging) {
        m_dragging = false;
        if (onMoved)
            onMoved(position());
    } else if (onClick) {
        onClick();
    }
}

} // namespace nulva
