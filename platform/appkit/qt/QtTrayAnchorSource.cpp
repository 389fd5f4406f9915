/*
 * Answers where the tray icon sits by trying the icon's own geometry first, then collecting clues
 * and a screen for the static fallbackAnchor to turn into a rectangle. Clicks on the icon feed the
 * state the queries use: the last click outranks the tray area for the rest of the object's life,
 * while the last known place, which queries refresh too, picks the screen and the end of the
 * panel.
 */
#include "platform/appkit/qt/QtTrayAnchorSource.h"

#include <algorithm>

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QSystemTrayIcon>

#include "platform/appkit/qt/QtScreenPort.h"
#include "platform/appkit/qt/X11TrayArea.h"

namespace platform {

namespace {

Point centreOf(const Rect& rect)
{
    return Point{rect.midX(), rect.midY()};
}

} // namespace

QtTrayAnchorSource::QtTrayAnchorSource(QSystemTrayIcon* icon)
    : m_icon(icon)
    , m_context(new QObject)
{
    if (icon) {
        // m_context is the receiver, so deleting it in the destructor cuts the connection; the
        // lambda holds this, and the icon may outlive the source. The signal carries no position,
        // hence the cursor.
        QObject::connect(icon, &QSystemTrayIcon::activated, m_context, [this] {
            const QPoint position = QCursor::pos();
            m_lastClick = Point{double(position.x()), double(position.y())};
            m_lastKnown = m_lastClick;
        });
    }
}

QtTrayAnchorSource::~QtTrayAnchorSource()
{
    delete m_context;
}

std::optional<Rect> QtTrayAnchorSource::anchorFrame() const
{
    if (m_icon) {
        const QRect geometry = m_icon->geometry();
        if (!geometry.isEmpty() && QGuiApplication::screenAt(geometry.center())) {
            m_lastKnown = centreOf(rectOf(geometry));
            return rectOf(geometry);
        }
    }
    Clues clues{m_lastClick, std::nullopt, m_lastKnown};
    // x11TrayArea waits for the X server, so it is skipped once a click is known, which would win
    // anyway.
    if (!m_lastClick) {
        if (const auto area = x11TrayArea()) {
            clues.trayArea = rectOf(*area);
            m_lastKnown = centreOf(*clues.trayArea);
        }
    }
    // The panel that held the item is on the screen where it was last seen.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (m_lastKnown) {
        if (const QScreen* there = QGuiApplication::screenAt(QPoint(int(m_lastKnown->x), int(m_lastKnown->y))))
            screen = there;
    }
    std::optional<ScreenInfo> info;
    if (screen)
        info = QtScreenPort::infoOf(*screen);
    return fallbackAnchor(clues, info);
}

Rect QtTrayAnchorSource::fallbackAnchor(const Clues& clues, const std::optional<ScreenInfo>& screen)
{
    if (clues.lastClick)
        return Rect{clues.lastClick->x - iconSize / 2, clues.lastClick->y - iconSize / 2, iconSize, iconSize};
    if (clues.trayArea)
        return *clues.trayArea;
    if (!screen)
        return Rect{0, 0, iconSize, iconSize};
    const Rect& whole = screen->frame;
    const Rect& usable = screen->visibleFrame;
    // The space reserved on each side. With a frame of 1920 by 1080 and the usable area starting
    // at y 32, top is 32 and the rest 0; with no last known place the result is x 1896, y 0, 24
    // wide and 32 high.
    const double top = usable.minY() - whole.minY();
    const double bottom = whole.maxY() - usable.maxY();
    const double left = usable.minX() - whole.minX();
    const double right = whole.maxX() - usable.maxX();
    const double thickest = std::max({top, bottom, left, right});
    // Along a panel: its far end, or the end nearer the place last known.
    const bool nearStart = clues.lastKnown && (thickest == left || thickest == right)
        ? clues.lastKnown->y < usable.minY() + usable.height / 2
        : clues.lastKnown && clues.lastKnown->x < usable.minX() + usable.width / 2;
    const double across = nearStart ? usable.minX() : usable.maxX() - iconSize;
    const double down = nearStart ? usable.minY() : usable.maxY() - iconSize;
    // With nothing reserved top is 0, and the minimum of 1 keeps the rectangle from being empty.
    if (thickest <= 0 || thickest == top)
        return Rect{across, whole.minY(), iconSize, std::max(top, 1.0)};
    if (thickest == bottom)
        return Rect{across, usable.maxY(), iconSize, bottom};
    if (thickest == right)
        return Rect{usable.maxX(), down, right, iconSize};
    return Rect{whole.minX(), down, left, iconSize};
}

} // namespace platform
