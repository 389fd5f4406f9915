/*
 * Tells whether translucent windows will blend with what is below. On X11 it finds the compositing
 * selection for the screen number in DISPLAY and asks the server for its owner, which blocks for
 * up to two round trips per call. Wayland is answered with yes, other platforms with no.
 */
#include "platform/appkit/qt/Compositor.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

namespace platform {

namespace {

// The X screen number of $DISPLAY (":0.1" is screen 1), 0 when it names none.
int displayScreenNumber()
{
    const char* display = std::getenv("DISPLAY");
    if (!display)
        return 0;
    const char* colon = std::strrchr(display, ':');
    // Searched from the last colon on, so dots in a host name do not count: "a.b:0.1" gives 1 and
    // "a.b:0" gives 0.
    const char* dot = colon ? std::strchr(colon, '.') : nullptr;
    return dot ? std::atoi(dot + 1) : 0;
}

} // namespace

bool compositorRuns()
{
    if (isNativeWayland())
        return true;
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    const std::string name = "_NET_WM_CM_S" + std::to_string(displayScreenNumber());
    // The 1 means "only if it exists": an unknown name comes back as XCB_ATOM_NONE instead of
    // being created.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(name.size()), name.c_str()), nullptr);
    if (!atom)
        return false;
    const xcb_atom_t selection = atom->atom;
    std::free(atom);
    if (selection == XCB_ATOM_NONE)
        return false; // never interned: nobody ever owned it
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool owned = owner && owner->owner != XCB_NONE;
    // The reply belongs to the caller; free() accepts the null of a failed request.
    std::free(owner);
    return owned;
}

bool isNativeWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace platform
