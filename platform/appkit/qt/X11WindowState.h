#pragma once

class QWindow;

namespace platform {

// EWMH states of this program's top-level windows on an X11 display (or XWayland).
namespace X11WindowState {

// Whether windows are shown on X11 at all (the xcb platform).
bool isAvailable();
// Keeps window out of (or puts it back into) the taskbar and the pager:
// _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER. The property is changed directly
// (what a client does before mapping, and what a desktop without a window manager sees) and
// the window manager is asked as well.
void setSkipTaskbarAndPager(QWindow* window, bool skip);
// Whether the window's _NET_WM_STATE holds both skip states.
bool skipsTaskbarAndPager(QWindow* window);

} // namespace X11WindowState

} // namespace platform
