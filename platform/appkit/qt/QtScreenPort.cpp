/*
 * Reads screens, work areas and the pointer from Qt on each call and keeps no copy. The first
 * observer connects Qt's screen signals to m_context; these go through changed(), which posts one
 * delivery to the main run loop however many arrive before it runs. Observers get no details and
 * have to read the screens again.
 */
#include "platform/appkit/qt/QtScreenPort.h"

#include <utility>

#include <QCursor>
#include <QGuiApplication>
#include <QObject>
#include <QScreen>

#include "platform/foundation/RunLoop.h"

namespace platform {

Rect rectOf(const QRect& rect)
{
    // Width and height are carried over rather than right() and bottom(), which in QRect lie one
    // short: 1919 for a 1920 wide screen at 0.
    return Rect{double(rect.x()), double(rect.y()), double(rect.width()), double(rect.height())};
}

QtScreenPort::QtScreenPort() = default;

QtScreenPort::~QtScreenPort()
{
    m_lifetime.end();
    // Deleting the receiver cuts the signal connections, whose lambdas hold this.
    delete m_context;
}

ScreenInfo QtScreenPort::infoOf(const QScreen& screen)
{
    return ScreenInfo{rectOf(screen.geometry()), rectOf(screen.availableGeometry())};
}

std::vector<ScreenInfo> QtScreenPort::screens() const
{
    std::vector<ScreenInfo> list;
    for (const QScreen* screen : QGuiApplication::screens())
        list.push_back(infoOf(*screen));
    return list;
}

std::optional<ScreenInfo> QtScreenPort::mainScreen() const
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return std::nullopt;
    return infoOf(*primary);
}

Point QtScreenPort::mouseLocation() const
{
    const QPoint position = QCursor::pos();
    return Point{double(position.x()), double(position.y())};
}

ObserverToken QtScreenPort::addScreensChangedObserver(std::function<void()> handler)
{
    watchScreens();
    return m_changed.add(std::move(handler));
}

void QtScreenPort::watchScreens()
{
    if (m_context)
        return;
    m_context = new QObject;
    auto* application = qGuiApp;
    if (!application)
        return;
    QObject::connect(application, &QGuiApplication::screenAdded, m_context, [this](QScreen* screen) {
        watch(screen);
        changed();
    });
    QObject::connect(application, &QGuiApplication::screenRemoved, m_context, [this](QScreen*) { changed(); });
    // The primary screen comes first in the list: a new one reorders it.
    QObject::connect(application, &QGuiApplication::primaryScreenChanged, m_context, [this](QScreen*) { changed(); });
    // screenAdded tells only of later screens, so those already there are watched here.
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
}

void QtScreenPort::watch(QScreen* screen)
{
    QObject::connect(screen, &QScreen::geometryChanged, m_context, [this](const QRect&) { changed(); });
}

// A monitor plugged in brings an added screen, a new primary and geometry changes in one go:
// the observers hear of them once.
void QtScreenPort::changed()
{
    if (m_pending)
        return;
    m_pending = true;
    RunLoop::main().post(m_lifetime.whileAlive([this] {
        // Cleared before the delivery, so a change that comes while observers run posts another
        // round.
        m_pending = false;
        m_changed.deliver();
    }));
}

} // namespace platform
