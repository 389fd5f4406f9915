#include "platform/appkit/qt/QtTrayAnchorSource.h"

#include <algorithm>

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QSystemTrayIcon>

#include "platform/appkit/qt/QtScreenPort.h"

namespace platform {

QtTrayAnchorSource::QtTrayAnchorSource(QSystemTrayIcon* icon)
    : m_icon(icon)
    , m_context(new QObject)
{
    if (icon) {
        QObject::connect(icon, &QSystemTrayIcon::activated, m_context, [this] {
            const QPoint position = QCursor::pos();
            m_lastClick = Point{double(position.x()), double(position.y())};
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
        if (!geometry.isEmpty() && QGuiApplication::screenAt(geometry.center()))
            return Rect{double(geometry.x()), double(geometry.y()), double(geometry.width()), double(geometry.height())};
    }
    std::optional<ScreenInfo> primary;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        primary = QtScreenPort::infoOf(*screen);
    return fallbackAnchor(m_lastClick, primary);
}

Rect QtTrayAnchorSource::fallbackAnchor(const std::optional<Point>& lastClick, const std::optional<ScreenInfo>& primary)
{
    if (lastClick)
        return Rect{lastClick->x - iconSize / 2, lastClick->y - iconSize / 2, iconSize, iconSize};
    if (!primary)
        return Rect{0, 0, iconSize, iconSize};
    const Rect& whole = primary->frame;
    const Rect& usable = primary->visibleFrame;
    const double top = usable.minY() - whole.minY();
    const double bottom = whole.maxY() - usable.maxY();
    const double left = usable.minX() - whole.minX();
    const double right = whole.maxX() - usable.maxX();
    const double thickest = std::max({top, bottom, left, right});
    if (thickest <= 0 || thickest == top)
        return Rect{usable.maxX() - iconSize, whole.minY(), iconSize, std::max(top, 1.0)};
    if (thickest == bottom)
        return Rect{usable.maxX() - iconSize, usable.maxY(), iconSize, bottom};
    if (thickest == right)
        return Rect{usable.maxX(), usable.maxY() - iconSize, right, iconSize};
    return Rect{whole.minX(), usable.maxY() - iconSize, left, iconSize};
}

} // namespace platform
