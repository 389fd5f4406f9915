#pragma once

#include <optional>

#include <QRect>

namespace platform {

// Where the XEmbed system tray of the first X screen shows its icons, in Qt's coordinates:
// the tray's own window when the owner of the _NET_SYSTEM_TRAY_S0 selection is visible
// (a stand-alone tray), else the largest visible window of the owner's program that lies
// embedded in another program's window (a tray plugin running apart from its panel, as
// xfce4-panel's does). Nothing when no tray owns the selection, when Qt is not on xcb, or
// when the tray draws inside its panel's own window (the panel cannot be told from the tray).
std::optional<QRect> x11TrayArea();

} // namespace platform
