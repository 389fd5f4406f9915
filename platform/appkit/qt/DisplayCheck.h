#pragma once

#include <functional>
#include <optional>
#include <string>

namespace platform {

// Whether the windowing platform Qt will take can start, asked before the application object
// is made: Qt's X11 plugin ends the process by abort() when it cannot open its display, with a
// message that blames the installation. Only the environment decides the platform (Qt is given
// the program's name alone): QT_QPA_PLATFORM when set, else X11, as no Wayland plugin ships.
struct DisplayEnvironment {
    std::optional<std::string> qpaPlatform; // QT_QPA_PLATFORM
    std::optional<std::string> display;     // DISPLAY
    std::optional<std::string> waylandDisplay;
};

// xcb's connection error for a display name (0 when it connected).
using DisplayConnect = std::function<int(const std::string& display)>;

// Why the platform cannot start, in words that name the display and what is needed, or nothing
// when it can. Only X11 is judged: a platform the user named that is not X11 alone (offscreen,
// a list with a fallback, a plugin of their own) is Qt's to start or refuse. connect is asked
// only when there is a display name to try.
std::optional<std::string> whyNoDisplay(const DisplayEnvironment& environment, const DisplayConnect& connect);
// The same for this process's environment, trying the display with xcb.
std::optional<std::string> whyNoDisplay();

} // namespace platform
