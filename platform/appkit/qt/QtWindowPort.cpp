/*
 * Drives a top-level widget through the WindowPort calls and remembers its place. An event filter
 * on the widget sees moves and resizes, stores the geometry once an autosave name is set, and
 * passes resizes on to the observers. Setting the name neither stores nor restores by itself: a
 * caller that wants the old place calls setFrameUsingName. Callers share ports by pointer, so a
 * port can outlive its widget, which is why the methods check for it.
 */
#include "platform/appkit/qt/QtWindowPort.h"

#include <cmath>
#include <sstream>

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include "platform/appkit/qt/QtScreenPort.h"
#include "platform/foundation/UserDefaults.h"

namespace platform {

namespace {

constexpr const char* holderName = "nulva-window-port";

// Keeps a widget's port for the widget's life.
class PortHolder final : public QObject {
public:
    PortHolder(QWidget* widget, std::shared_ptr<QtWindowPort> port)
        : QObject(widget)
        , m_port(std::move(port))
    {
        setObjectName(QLatin1String(holderName));
    }
    std::shared_ptr<QtWindowPort> port() const { return m_port; }

private:
    std::shared_ptr<QtWindowPort> m_port;
};

} // namespace

class QtWindowPort::Watcher final : public QObject {
public:
    explicit Watcher(QtWindowPort* port)
        : m_port(port)
    {
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        // The frame is saved before the observers run, so a handler that reads the defaults finds
        // the new size.
        if (event->type() == QEvent::Resize) {
            m_port->saveFrame();
            m_port->m_resized.deliver();
        } else if (event->type() == QEvent::Move) {
            m_port->saveFrame();
        }
        return false;
    }

private:
    QtWindowPort* m_port;
};

std::shared_ptr<QtWindowPort> QtWindowPort::of(QWidget* widget)
{
    if (!widget)
        return nullptr;
    QWidget* window = widget->window();
    // PortHolder has no Q_OBJECT, so findChild cannot search for the type: the holder is found by
    // name and then cast. The search stops at direct children, since a child dialog may carry a
    // holder of its own.
    if (auto* holder = dynamic_cast<PortHolder*>(window->findChild<QObject*>(QLatin1String(holderName),
                                                                            Qt::FindDirectChildrenOnly)))
        return holder->port();
    auto port = std::make_shared<QtWindowPort>(window);
    new PortHolder(window, port);
    return port;
}

// widget must not be null: the filter is installed on it at once. A port built here directly is
// separate from the one of() keeps, with its own autosave name and observers.
QtWindowPort::QtWindowPort(QWidget* widget, UserDefaults* defaults)
    : m_widget(widget)
    , m_defaults(defaults)
{
    m_watcher = new Watcher(this);
    widget->installEventFilter(m_watcher);
}

QtWindowPort::~QtWindowPort()
{
    if (m_widget)
        m_widget->removeEventFilter(m_watcher);
    delete m_watcher;
}

UserDefaults& QtWindowPort::defaults() const
{
    return m_defaults ? *m_defaults : UserDefaults::standard();
}

std::string QtWindowPort::autosaveKey(const std::string& name)
{
    return "NSWindow Frame " + name;
}

Rect QtWindowPort::frame() const
{
    if (!m_widget)
        return {};
    const QRect frame = m_widget->frameGeometry();
    return Rect{double(frame.x()), double(frame.y()), double(frame.width()), double(frame.height())};
}

void QtWindowPort::setFrameOrigin(Point origin)
{
    if (m_widget)
        m_widget->move(int(std::lround(origin.x)), int(std::lround(origin.y)));
}

void QtWindowPort::layoutIfNeeded()
{
    if (!m_widget)
        return;
    // Polishing applies the style, which can change size hints, so it comes before the layout is
    // computed; activate() does that now instead of on a later event.
    m_widget->ensurePolished();
    if (QLayout* layout = m_widget->layout())
        layout->activate();
}

std::optional<ScreenInfo> QtWindowPort::screen() const
{
    if (!m_widget)
        return std::nullopt;
    const QScreen* screen = m_widget->screen();
    if (!screen)
        return std::nullopt;
    return QtScreenPort::infoOf(*screen);
}

ObserverToken QtWindowPort::addDidResizeObserver(Handler handler)
{
    return m_resized.add(std::move(handler));
}

void QtWindowPort::setFrameAutosaveName(const std::string& name)
{
    m_autosaveName = name;
}

void QtWindowPort::saveFrame()
{
    if (m_autosaveName.empty() || !m_widget)
        return;
    const QRect inner = m_widget->geometry();
    const Rect current{double(inner.x()), double(inner.y()), double(inner.width()), double(inner.height())};
    std::ostringstream text;
    text << current.x << ' ' << current.y << ' ' << current.width << ' ' << current.height;
    // Skips the write when the text is unchanged. A window at 100, 80 with 640 by 480 inside gives
    // "100 80 640 480".
    if (defaults().string(autosaveKey(m_autosaveName)) != std::optional<std::string>(text.str()))
        defaults().set(autosaveKey(m_autosaveName), text.str());
}

bool QtWindowPort::setFrameUsingName(const std::string& name)
{
    const auto saved = defaults().string(autosaveKey(name));
    if (!saved || !m_widget)
        return false;
    std::istringstream text(*saved);
    Rect rect;
    // Four numbers with nothing but white space after them, else the entry is refused.
    if (!(text >> rect.x >> rect.y >> rect.width >> rect.height) || !(text >> std::ws).eof())
        return false;
    const bool finite = std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.width) &&
                        std::isfinite(rect.height);
    // x and y have no limits here: a frame at most 100000 wide and high that meets a screen cannot
    // start much farther away than that, so the rounding below stays within int.
    if (!finite || rect.width < 1 || rect.height < 1 || rect.width > 100000 || rect.height > 100000)
        return false;
    bool meetsAScreen = false;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect geometry = screen->geometry();
        const Rect screenRect{double(geometry.x()), double(geometry.y()), double(geometry.width()),
                              double(geometry.height())};
        if (rectIntersection(screenRect, rect))
            meetsAScreen = true;
    }
    if (!meetsAScreen)
        return false;
    // Sets the inner geometry, matching what saveFrame stored; mixing in the outer frame would
    // shift the window by its decoration at each restore.
    m_widget->setGeometry(int(std::lround(rect.x)), int(std::lround(rect.y)), int(std::lround(rect.width)),
                          int(std::lround(rect.height)));
    return true;
}

void QtWindowPort::setContentSize(Size size)
{
    if (m_widget)
        m_widget->resize(int(std::lround(size.width)), int(std::lround(size.height)));
}

void QtWindowPort::center()
{
    if (!m_widget)
        return;
    const QScreen* screen = m_widget->screen() ? m_widget->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Centres the outer frame in the space that panels leave free. An 800 by 600 frame in an area
    // at 0, 32 of 1920 by 1048 goes to 560, 256.
    const QRect target = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, m_widget->frameGeometry().size(),
                                             screen->availableGeometry());
    m_widget->move(target.topLeft());
}

void QtWindowPort::makeKeyAndOrderFront()
{
    if (!m_widget)
        return;
    m_widget->show();
    m_widget->raise();
    m_widget->activateWindow();
}

// Unlike makeKeyAndOrderFront, does not ask for the window to be activated.
void QtWindowPort::orderFront()
{
    if (!m_widget)
        return;
    m_widget->show();
    m_widget->raise();
}

} // namespace platform
