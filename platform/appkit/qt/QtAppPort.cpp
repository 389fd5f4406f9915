/*
 * Implements the application port on Qt widgets, with X11 for input focus, taskbar state and the
 * watch on other programs. Qt's state signal drives the active flag and its observers, while an
 * event filter on the whole application catches windows as they are shown or activated. The last
 * activated ordinary window is remembered and helps choose which window to raise, alert or report
 * as main. Without X11 no workspace is made and the activation policy leaves windows untouched.
 */
#include "platform/appkit/qt/QtAppPort.h"

#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include "platform/appkit/qt/QtWindowPort.h"
#include "platform/appkit/qt/X11WindowState.h"
#include "platform/workspace/X11Workspace.h"

namespace platform {

namespace {

// Popups, tool windows and tooltips are windows to Qt as well, but must not be remembered as the
// main one.
bool isOrdinaryWindow(const QWidget* widget)
{
    if (!widget || !widget->isWindow())
        return false;
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

} // namespace

// Applies the activation policy to each top-level window as it is shown, and remembers the
// last active ordinary window.
class QtAppPort::Filter final : public QObject {
public:
    explicit Filter(QtAppPort* port)
        : m_port(port)
    {
    }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            // The filter sees the events of non-widget objects too, such as QWindow; the cast
            // gives null for them.
            auto* widget = qobject_cast<QWidget*>(object);
            if (widget && widget->isWindow())
                m_port->applyPolicy(widget);
        } else if (event->type() == QEvent::WindowActivate) {
            auto* widget = qobject_cast<QWidget*>(object);
            if (isOrdinaryWindow(widget))
                m_port->m_lastMain = widget;
        }
        // The filter only observes: false lets the event go on to its receiver.
        return false;
    }

private:
    // Not owned; the port deletes this filter in its own destructor.
    QtAppPort* m_port;
};

QtAppPort::QtAppPort()
    : m_context(new QObject)
    , m_filter(new Filter(this))
{
    // Read before connecting, so that the first signal is compared with the real state.
    m_active = QGuiApplication::applicationState() == Qt::ApplicationActive;
    // With m_context as the receiver, deleting it cuts the connection, and the lambda cannot run
    // on a destroyed port.
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, m_context, [this](Qt::ApplicationState state) {
        const bool active = state == Qt::ApplicationActive;
        // Inactive, hidden and suspended all count as not active here; a move between them must
        // not notify observers again.
        if (active == m_active)
            return;
        m_active = active;
        if (active)
            m_becameActive.deliver();
        else
            m_resigned.deliver();
    });
    qApp->installEventFilter(m_filter);

    if (X11WindowState::isAvailable()) {
        m_workspace = std::make_unique<X11Workspace>();
        if (m_workspace->hasDisplay()) {
            m_workspaceToken = m_workspace->addActivationObserver([this] {
                const auto front = m_workspace->frontmostApplication();
                std::optional<int> pid;
                // Without a front application or a positive process number, observers are still
                // called, with nullopt.
                if (front && front->processIdentifier > 0)
                    pid = front->processIdentifier;
                m_activated.deliver(pid);
            });
        }
    }
}

QtAppPort::~QtAppPort()
{
    // The observer is dropped before the workspace it was registered with.
    m_workspaceToken.reset();
    m_workspace.reset();
    // qApp is null once the application object is gone.
    if (qApp)
        qApp->removeEventFilter(m_filter);
    delete m_filter;
    delete m_context;
}

bool QtAppPort::isActive() const
{
    return m_active;
}

bool QtAppPort::holdsFocus() const
{
    // Where the X11 query gives no answer, Qt's active state stands in for it.
    return X11WindowState::holdsInputFocus().value_or(m_active);
}

ObserverToken QtAppPort::addDidBecomeActiveObserver(Handler handler)
{
    return m_becameActive.add(std::move(handler));
}

ObserverToken QtAppPort::addDidResignActiveObserver(Handler handler)
{
    return m_resigned.add(std::move(handler));
}

ObserverToken QtAppPort::addApplicationActivatedObserver(ActivationHandler handler)
{
    return m_activated.add(std::move(handler));
}

bool QtAppPort::watchesOtherApplications() const
{
    return m_workspace && m_workspace->isWatching();
}

int QtAppPort::processIdentifier() const
{
    return static_cast<int>(::getpid());
}

bool QtAppPort::hasModalWindow() const
{
    return QGuiApplication::modalWindow() != nullptr;
}

void QtAppPort::activateIgnoringOtherApps()
{
    // The active window comes first, then the remembered one if visible, then the first visible
    // ordinary or tool window.
    QWidget* target = QApplication::activeWindow();
    if (!target && m_lastMain && m_lastMain->isVisible())
        target = m_lastMain;
    if (!target) {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && (isOrdinaryWindow(widget) || widget->windowType() == Qt::Tool)) {
                target = widget;
                break;
            }
        }
    }
    if (!target)
        return;
    target->raise();
    target->activateWindow();
}

void QtAppPort::terminate()
{
    // A handler replaces quit() entirely, so ending the process is then up to it.
    if (m_terminationHandler)
        m_terminationHandler();
    else
        QCoreApplication::quit();
}

void QtAppPort::applyPolicy(QWidget* widget)
{
    // Without a native window there is nothing to set the state on yet; the filter calls again
    // when the widget is shown.
    if (!X11WindowState::isAvailable() || !widget->windowHandle())
        return;
    const Qt::WindowType type = widget->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen)
        return;
    X11WindowState::setSkipTaskbarAndPager(widget->windowHandle(), m_policy != ActivationPolicy::regular);
}

void QtAppPort::applyPolicyToAll()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowHandle())
            applyPolicy(widget);
    }
}

void QtAppPort::setActivationPolicy(ActivationPolicy policy)
{
    // Stored first because applyPolicy() reads it; windows shown later get it through the filter.
    m_policy = policy;
    applyPolicyToAll();
}

void QtAppPort::requestUserAttention()
{
    QWidget* target = m_lastMain ? m_lastMain.data() : QApplication::activeWindow();
    if (!target) {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible()) {
                target = widget;
                break;
            }
        }
    }
    // A duration of 0 keeps the alert up until the window becomes active.
    if (target)
        QApplication::alert(target, 0);
}

std::shared_ptr<WindowPort> QtAppPort::keyWindow()
{
    QWidget* active = QApplication::activeWindow();
    return active ? QtWindowPort::of(active) : nullptr;
}

std::shared_ptr<WindowPort> QtAppPort::mainWindow()
{
    // A hidden window is not reported but stays remembered, so it can be the main one again once
    // visible.
    if (m_lastMain && m_lastMain->isVisible())
        return QtWindowPort::of(m_lastMain);
    return nullptr;
}

} // namespace platform
