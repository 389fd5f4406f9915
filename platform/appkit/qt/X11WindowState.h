#pragma once

#include <functional>
#include <initializer_list>
#include <optional>

#include "platform/foundation/NotificationCenter.h"

class QString;
class QWindow;

namespace platform {

// EWMH states of this program's top-level windows on an X11 display (or XWayland).
namespace X11WindowState {

// Whether windows are shown on X11 at all (the xcb platform).
bool isAvailable();
// Before the application object is made: under a Wayland session with XWayland, Qt on xcb,
// unless the user chose a platform. A Wayland client can neither place its windows nor keep
// them above or below others.
void preferUnderWayland();

// Adds the _NET_WM_STATE atoms named (or removes them). The property is changed directly
// (what a client does before mapping, and what a desktop without a window manager sees) and
// the window manager is asked as well. Set before the first show, Qt keeps them.
void setStates(QWindow* window, std::initializer_list<const char*> states, bool on);
// Whether the window's _NET_WM_STATE holds all the states named.
bool hasStates(QWindow* window, std::initializer_list<const char*> states);

// Keeps window out of (or puts it back into) the taskbar and the pager:
// _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER.
void setSkipTaskbarAndPager(QWindow* window, bool skip);
// Whether the window's _NET_WM_STATE holds both skip states.
bool skipsTaskbarAndPager(QWindow* window);

// WM_WINDOW_ROLE, by which the desktop (and tests) tell a program's windows apart.
void setRole(QWindow* window, const QString& role);
// Whether a compositing manager runs on the window's screen (_NET_WM_CM_Sn has an owner), so
// that a window may be translucent.
bool isCompositing();
// Whether the display's input focus is in one of this program's windows now (one round trip);
// nothing where there is no X11 display to ask.
std::optional<bool> holdsInputFocus();
// What the display tells of one window, seen before Qt handles it. Qt reports only changes of
// its own active window, which a window hidden and shown again may never change.
struct WindowEvents {
    // Mapped (MapNotify): only now does Qt ask for the focus that a window shown is to take.
    std::function<void()> mapped;
    // Given the keyboard focus (a FocusIn that is not merely the pointer's).
    std::function<void()> focusIn;
};
// Calls the handlers given, on the main thread, until the token goes (never from a handler).
// Nothing where there is no X11 display.
[[nodiscard]] ObserverToken watchWindow(QWindow* window, WindowEvents events);

} // namespace X11WindowState

} // namespace platform
