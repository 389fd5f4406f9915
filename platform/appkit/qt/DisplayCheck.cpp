/*
 * Finds out from three environment values and one trial connection whether an X11 display can be
 * opened, and words the reason when it cannot. The overload without parameters gathers the
 * environment and supplies the xcb connection; the other makes all decisions, so it can run on
 * made-up values. The connection is tried last, after the platform choice and a missing DISPLAY
 * have been dealt with.
 */
#include "platform/appkit/qt/DisplayCheck.h"

#include <string_view>

#include <xcb/xcb.h>

#include "platform/foundation/ProcessInfo.h"
#include "platform/foundation/Text.h"

namespace platform {

namespace {

// A variable that is set but empty counts as absent.
bool present(const std::optional<std::string>& value)
{
    return value && !value->empty();
}

// Qt tries the platforms of a ';' list in order, each name perhaps followed by ":options".
bool onlyX11(std::string_view platforms)
{
    while (true) {
        const std::size_t end = platforms.find(';');
        // With npos as the length this takes the whole rest, so the last entry needs no special
        // case. "xcb:opt;wayland" gives "xcb", then "wayland", and so false.
        std::string_view entry = platforms.substr(0, end);
        entry = entry.substr(0, entry.find(':'));
        if (entry != "xcb")
            return false;
        if (end == std::string_view::npos)
            return true;
        // After a trailing ';' an empty entry remains, which is not "xcb" and gives false.
        platforms.remove_prefix(end + 1);
    }
}

const char* connectionError(int error)
{
    switch (error) {
    case XCB_CONN_CLOSED_PARSE_ERR:
        return "not a display name";
    case XCB_CONN_CLOSED_INVALID_SCREEN:
        return "that server has no such screen";
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT:
        return "out of memory";
    default:
        // A socket nobody listens on and a server that refused us (no authority) alike.
        return "no X server answers there, or it refuses this program";
    }
}

} // namespace

std::optional<std::string> whyNoDisplay(const DisplayEnvironment& environment, const DisplayConnect& connect)
{
    // An unset or empty QT_QPA_PLATFORM goes on to the X11 checks.
    if (present(environment.qpaPlatform) && !onlyX11(*environment.qpaPlatform))
        return std::nullopt;
    const std::string needed = "an X11 display is needed (run it in a desktop session, or set DISPLAY to a running "
                               "X server)";
    if (!present(environment.display)) {
        if (present(environment.waylandDisplay))
            return "no X11 display: DISPLAY is not set, and a Wayland display alone is not enough; " + needed;
        return "no display: DISPLAY is not set; " + needed;
    }
    const int error = connect(*environment.display);
    if (error == 0)
        return std::nullopt;
    return "cannot open the display " + quotedForLog(*environment.display, 64) + ": " + connectionError(error) + "; "
        + needed;
}

std::optional<std::string> whyNoDisplay()
{
    const DisplayEnvironment environment{ProcessInfo::environment("QT_QPA_PLATFORM"), ProcessInfo::environment("DISPLAY"),
                                         ProcessInfo::environment("WAYLAND_DISPLAY")};
    return whyNoDisplay(environment, [](const std::string& display) {
        xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
        // xcb_connect() does not return null: a failed attempt is a connection object in an error
        // state. The error must be read before the disconnect, which is needed in both cases to
        // free the object.
        const int error = xcb_connection_has_error(connection);
        xcb_disconnect(connection);
        return error;
    });
}

} // namespace platform
