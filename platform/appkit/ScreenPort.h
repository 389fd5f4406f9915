#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/appkit/Geometry.h"
#include "platform/foundation/NotificationCenter.h"

namespace platform {

// One display: its whole frame and the part windows may use (less panels and docks).
struct ScreenInfo {
    Rect frame;
    Rect visibleFrame;
    bool operator==(const ScreenInfo&) const = default;
};

// The displays and the mouse, in one coordinate space. Main thread only.
class ScreenPort {
public:
    virtual ~ScreenPort() = default;

    // The installed port, or one without screens.
    static ScreenPort& shared();
    static ScreenPort* setShared(ScreenPort* port);

    // In the system's order.
    virtual std::vector<ScreenInfo> screens() const = 0;
    // The screen the system treats as main; nullopt when there is none.
    virtual std::optional<ScreenInfo> mainScreen() const = 0;
    virtual Point mouseLocation() const = 0;
    // Called once on a later run-loop turn after screens were added, removed, resized or
    // moved, however many changes that turn saw.
    [[nodiscard]] virtual ObserverToken addScreensChangedObserver(std::function<void()> handler) = 0;
};

} // namespace platform
