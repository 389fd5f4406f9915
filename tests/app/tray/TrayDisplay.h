#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QPoint>
#include <QRect>

namespace nulva::test::TrayDisplay {

// The frame of the viewable top-level window whose WM_WINDOW_ROLE is role, on this
// process's X display; nullopt when none is shown.
std::optional<QRect> shownWindow(const std::string& role);
// The frames of the viewable top-level windows whose WM_NAME is name, in stacking order.
std::vector<QRect> shownWindowsNamed(const std::string& name);
// Where the pointer is on the root window.
QPoint pointer();
// Whether a client owns the selection (e.g. "_NET_SYSTEM_TRAY_S0", a tray manager).
bool selectionOwned(const std::string& selection);
// The frame, on the root window, of a viewable window of WM_CLASS instance name that another
// client's window holds (an icon docked in an XEmbed tray).
std::optional<QRect> embeddedWindow(const std::string& instance);
// The frame of a viewable pop-up (an override-redirect window, as Qt's menus are) of
// WM_CLASS instance name.
std::optional<QRect> shownPopUp(const std::string& instance);
// The _NET_WM_STATE atom names of the viewable top-level window whose WM_WINDOW_ROLE is role.
std::vector<std::string> windowStates(const std::string& role);
// Clicks button (1 left, 3 right) at a point of the root window, as the user would.
void click(QPoint at, int button);
// Presses the left button at from, moves to to in a few steps, releases it there.
void drag(QPoint from, QPoint to);
// Presses and releases Escape.
void pressEscape();

} // namespace nulva::test::TrayDisplay
