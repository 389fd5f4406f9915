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
// cursor at the last click on the icon, else a corner of the primary screen's available
// area on the panel's side. Without a fallback every programmatic reveal would give up.
class QtTrayAnchorSource final : public AnchorSource {
public:
    static constexpr double iconSize = 24;

    explicit QtTrayAnchorSource(QSystemTrayIcon* icon);
    ~QtTrayAnchorSource() override;
    QtTrayAnchorSource(const QtTrayAnchorSource&) = delete;
    QtTrayAnchorSource& operator=(const QtTrayAnchorSource&) = delete;

    std::optional<Rect> anchorFrame() const override;

    // The fallback: a small rectangle at the last click, else in the panel's strip at the
    // far end of the primary screen (top right when no panel takes space).
    static Rect fallbackAnchor(const std::optional<Point>& lastClick, const std::optional<ScreenInfo>& primary);

private:
    QPointer<QSystemTrayIcon> m_icon;
    std::optional<Point> m_lastClick;
    QObject* m_context = nullptr;
};

} // namespace platform
