#pragma once

#include <optional>

#include <QPointer>

#include "platform/appkit/AnchorSource.h"
#include "platform/appkit/ScreenPort.h"

class QObject;
class QSystemTrayIcon;

namespace platform {

// Where the tray icon is, never absent: the icon's geometry when Qt reports a non-empty one
// on a screen (XEmbed trays); otherwise, since StatusNotifierItem hosts report none, the
// cursor at the last click on the icon; before any click the X11 tray's area (x11TrayArea);
// else the panel's end nearest the item's last known place. Without a fallback every
// programmatic reveal would give up.
class QtTrayAnchorSource final : public AnchorSource {
public:
    static constexpr double iconSize = 24;

    explicit QtTrayAnchorSource(QSystemTrayIcon* icon);
    ~QtTrayAnchorSource() override;
    QtTrayAnchorSource(const QtTrayAnchorSource&) = delete;
    QtTrayAnchorSource& operator=(const QtTrayAnchorSource&) = delete;

    std::optional<Rect> anchorFrame() const override;

    // What is known of the item's place, best first.
    struct Clues {
        std::optional<Point> lastClick;
        std::optional<Rect> trayArea;
        // The centre of the item's place as last seen (an icon geometry, a click or the tray
        // area), which may since have gone (a panel restarting).
        std::optional<Point> lastKnown;
    };
    // The fallback: a small rectangle at the last click, else the tray area, else in the panel's
    // strip of the screen (top right when no panel takes space): at the end nearest the last
    // known place, or the far end.
    static Rect fallbackAnchor(const Clues& clues, const std::optional<ScreenInfo>& screen);

private:
    QPointer<QSystemTrayIcon> m_icon;
    std::optional<Point> m_lastClick;
    mutable std::optional<Point> m_lastKnown;
    QObject* m_context = nullptr;
};

} // namespace platform
