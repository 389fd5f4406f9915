#include "platform/appkit/qt/QtScreenPort.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace platform {

namespace {

Rect rectOf(const QRect& rect)
{
    return Rect{double(rect.x()), double(rect.y()), double(rect.width()), double(rect.height())};
}

} // namespace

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

} // namespace platform
