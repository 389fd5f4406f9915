/*
 * Keeps one window hung from an anchor rectangle and tells observers when it shows, closes or
 * stops waiting for the focus. Showing and hiding act on the widget alone; the event filter turns
 * the resulting Show and Hide events into m_shown and the observer calls, so a hide from outside
 * takes the same path as close(). A fade is an animation held in m_fade whose end hides the
 * window, so showAt() and close() stop it first. On X11 a fresh show also starts a focus wait,
 * ended by FocusIn, a timer or the hide.
 */
#include "platform/appkit/qt/QtPopoverWindow.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPropertyAnimation>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/appkit/qt/Compositor.h"
#include "platform/appkit/qt/X11WindowState.h"
#include "platform/foundation/Log.h"

namespace platform {

namespace {

constexpr double gap = 4;

const Logger& popoverLogger()
{
    static const Logger* log = new Logger("studio.quorvale.Nulva", "app");
    return *log;
}

} // namespace

// Follows the window's own show, hide and size, whoever causes them.
class QtPopoverWindow::Watcher final : public QObject {
public:
    explicit Watcher(QtPopoverWindow* popover)
        : m_popover(popover)
    {
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !m_popover->m_shown) {
            // Set before the delivery, so observers already see isShown() true; the test above
            // keeps a repeated Show from being told twice.
            m_popover->m_shown = true;
            m_popover->m_didShow.deliver();
        } else if (event->type() == QEvent::Hide && m_popover->m_shown) {
            if (!m_popover->m_hiding)
                popoverLogger().debug("popover closes: hidden by the window system");
            // State is reset before observers hear of the close, so one may show the popover
            // again. A hide from outside in mid-fade gets its full opacity back here.
            m_popover->m_shown = false;
            m_popover->m_awaitingFocus = false;
            m_popover->m_focusAllowance.cancel();
            m_popover->stopFade();
            m_popover->m_didClose.deliver();
        } else if (event->type() == QEvent::Resize && m_popover->m_shown) {
            // The content changed its height: hang from the same anchor again.
            m_popover->place();
        } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
                   && static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
            // Reached the window: no page took it (a page's own Escape goes back a page).
            m_popover->performClose();
            return true;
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
    // How other programs (and the tray test) tell this window from the others.
    m_window->setWindowRole(QStringLiteral("NulvaPopover"));
    m_watcher = new Watcher(this);
    m_window->installEventFilter(m_watcher);
}

QtPopoverWindow::~QtPopoverWindow()
{
    // Callbacks still queued on the run loop are cut off first. The filter comes off before the
    // window is deleted, so its destruction does not reach the close observers.
    m_lifetime.end();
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

ObserverToken QtPopoverWindow::addFocusWaitEndedObserver(Handler handler)
{
    return m_focusWaitEnded.add(std::move(handler));
}

// Goes above only if it fits there whole; otherwise it stays below and the clamp may push it over
// the anchor. With an area from y 0 to 1056, an anchor from 1056 to 1080 and a height of 400,
// below would end at 1484, so y becomes 1056 - 4 - 400 = 652.
Point QtPopoverWindow::placement(const Rect& anchor, Size size, const Rect& area)
{
    double x = anchor.midX() - size.width / 2;
    double y = anchor.maxY() + gap;
    if (y + size.height > area.maxY() && anchor.minY() - gap - size.height >= area.minY())
        y = anchor.minY() - gap - size.height;
    // The inner max keeps the upper bound from falling under the lower one, which std::clamp does
    // not allow; a popover larger than the area starts at its left or top edge.
    x = std::clamp(x, area.minX(), std::max(area.minX(), area.maxX() - size.width));
    y = std::clamp(y, area.minY(), std::max(area.minY(), area.maxY() - size.height));
    return {x, y};
}

void QtPopoverWindow::place()
{
    if (!m_window || !m_anchor)
        return;
    const Rect& anchor = *m_anchor;
    const QPoint centre(int(std::lround(anchor.midX())), int(std::lround(anchor.midY())));
    const QScreen* screen = QGuiApplication::screenAt(centre);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const Rect area{double(available.x()), double(available.y()), double(available.width()),
                    double(available.height())};
    const QSize size = m_window->frameGeometry().size();
    const Point origin = placement(anchor, Size{double(size.width()), double(size.height())}, area);
    m_window->move(int(std::lround(origin.x)), int(std::lround(origin.y)));
}

void QtPopoverWindow::showAt(const Rect& anchor)
{
    if (!m_window)
        return;
    stopFade();
    m_anchor = anchor;
    m_window->adjustSize();
    place();
    // Tested before show() makes the window visible: moving a popover that is already up starts no
    // wait.
    if (!m_window->isVisible() && X11WindowState::isAvailable()) {
        m_awaitingFocus = true;
        m_focusAllowance.cancel();
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    // After show(), since the native window handle may not exist earlier.
    watchWindow();
}

void QtPopoverWindow::watchWindow()
{
    if (m_watchesWindow || !m_window->windowHandle())
        return;
    m_watchesWindow = true;
    X11WindowState::WindowEvents events;
    events.mapped = [this] {
        if (m_awaitingFocus)
            m_focusAllowance = RunLoop::main().postAfter(focusAllowance, m_lifetime.whileAlive([this] { endFocusWait(); }));
    };
    events.focusIn = [this] { endFocusWait(); };
    m_windowEvents = X11WindowState::watchWindow(m_window->windowHandle(), std::move(events));
}

// FocusIn and the timer both lead here; the first clears the flag and the later one returns at
// once.
void QtPopoverWindow::endFocusWait()
{
    if (!m_awaitingFocus)
        return;
    m_awaitingFocus = false;
    m_focusAllowance.cancel();
    // Never from inside the display's event: an observer may close the window.
    RunLoop::main().post(m_lifetime.whileAlive([this] {
        if (m_shown)
            m_focusWaitEnded.deliver();
    }));
}

void QtPopoverWindow::close()
{
    // A fade left running would hide the window again at its end, even if it had been shown anew.
    stopFade();
    hideWindow();
}

void QtPopoverWindow::hideWindow()
{
    if (!m_window)
        return;
    // hide() delivers the Hide event before it returns, so the flag is still set when the Watcher
    // reads it.
    m_hiding = true;
    m_window->hide();
    m_hiding = false;
}

void QtPopoverWindow::performClose()
{
    if (!m_window || !m_window->isVisible() || m_fade)
        return;
    if (!m_fades.value_or(platform::compositorRuns())) {
        close();
        return;
    }
    auto* fade = new QPropertyAnimation(m_window, "windowOpacity", m_window);
    fade->setDuration(fadeMilliseconds);
    fade->setStartValue(m_window->windowOpacity());
    fade->setEndValue(0.0);
    QObject::connect(fade, &QPropertyAnimation::finished, m_window, [this] {
        // Cleared before the hide, so the Watcher's stopFade() finds nothing to stop. Opacity
        // returns only once the window is hidden, or it would flash back at full strength.
        m_fade = nullptr;
        if (m_window) {
            hideWindow();
            m_window->setWindowOpacity(1.0);
        }
    });
    m_fade = fade;
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// Abandons the fade with the window still up: an animation stopped short of its end does not emit
// finished, so the hide is skipped.
void QtPopoverWindow::stopFade()
{
    if (!m_fade)
        return;
    QPropertyAnimation* fade = m_fade;
    m_fade = nullptr;
    fade->stop();
    if (m_window)
        m_window->setWindowOpacity(1.0);
}

void QtPopoverWindow::setContent(QWidget* content)
{
    if (!m_window || content == m_content)
        return;
    dropContent();
    if (!content)
        return;
    // The layout stays when content is dropped, so it is made once and reused.
    auto* layout = static_cast<QVBoxLayout*>(m_window->layout());
    if (!layout) {
        layout = new QVBoxLayout(m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        // The window takes the content's size, and a new size re-places it (Watcher).
        layout->setSizeConstraint(QLayout::SetFixedSize);
    }
    layout->addWidget(content);
    m_content = content;
}

QWidget* QtPopoverWindow::window() const
{
    return m_window;
}

bool QtPopoverWindow::hasContent() const
{
    return m_content != nullptr;
}

QWidget* QtPopoverWindow::content() const
{
    return m_content;
}

bool QtPopoverWindow::isFading() const
{
    return m_fade != nullptr;
}

void QtPopoverWindow::dropContent()
{
    if (!m_content)
        return;
    QWidget* content = m_content;
    m_content = nullptr;
    if (m_window && m_window->layout())
        m_window->layout()->removeWidget(content);
    // Hidden now because deletion waits for the event loop; deleteLater() also lets content be
    // dropped from inside one of its own signals.
    content->hide();
    content->deleteLater();
}

void QtPopoverWindow::updateAppearance()
{
    if (m_window && m_applyAppearance)
        m_applyAppearance(m_window);
}

} // namespace platform
