#include "platform/appkit/qt/QtPopoverWindow.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace platform {

namespace {

constexpr double gap = 4;

} // namespace

// Follows the window's own show and hide, whoever causes them.
class QtPopoverWindow::Watcher final : public QObject {
public:
    explicit Watcher(QtPopoverWindow* popover)
        : m_popover(popover)
    {
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !m_popover->m_shown) {
            m_popover->m_shown = true;
            m_popover->m_didShow.deliver();
        } else if (event->type() == QEvent::Hide && m_popover->m_shown) {
            m_popover->m_shown = false;
            m_popover->m_didClose.deliver();
        }
        return false;
    }

private:
    QtPopoverWindow* m_popover;
};

QtPopoverWindow::QtPopoverWindow()
    : m_window(new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint))
{
    m_window->setObjectName(QStringLiteral("NulvaPopover"));
    m_watcher = new Watcher(this);
    m_window->installEventFilter(m_watcher);
}

QtPopoverWindow::~QtPopoverWindow()
{
    if (m_window) {
        m_window->removeEventFilter(m_watcher);
        delete m_window.data();
    }
    delete m_watcher;
}

ObserverToken QtPopoverWindow::addDidShowObserver(Handler handler)
{
    return m_didShow.add(std::move(handler));
}

ObserverToken QtPopoverWindow::addDidCloseObserver(Handler handler)
{
    return m_didClose.add(std::move(handler));
}

Point QtPopoverWindow::placement(const Rect& anchor, Size size, const Rect& area)
{
    double x = anchor.midX() - size.width / 2;
    double y = anchor.maxY() + gap;
    if (y + size.height > area.maxY() && anchor.minY() - gap - size.height >= area.minY())
        y = anchor.minY() - gap - size.height;
    x = std::clamp(x, area.minX(), std::max(area.minX(), area.maxX() - size.width));
    y = std::clamp(y, area.minY(), std::max(area.minY(), area.maxY() - size.height));
    return {x, y};
}

void QtPopoverWindow::showAt(const Rect& anchor)
{
    if (!m_window)
        return;
    m_window->adjustSize();
    const QPoint centre(int(std::lround(anchor.midX())), int(std::lround(anchor.midY())));
    const QScreen* screen = QGuiApplication::screenAt(centre);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect available = screen->availableGeometry();
        const Rect area{double(available.x()), double(available.y()), double(available.width()),
                        double(available.height())};
        const QSize size = m_window->frameGeometry().size();
        const Point origin = placement(anchor, Size{double(size.width()), double(size.height())}, area);
        m_window->move(int(std::lround(origin.x)), int(std::lround(origin.y)));
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void QtPopoverWindow::close()
{
    if (m_window)
        m_window->hide();
}

} // namespace platform
