#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/appkit/Geometry.h"
#include "platform/appkit/ScreenPort.h"
#include "platform/foundation/NotificationCenter.h"

namespace platform {

// One top-level window of the application. Main thread only.
class WindowPort {
public:
    using Handler = std::function<void()>;

    virtual ~WindowPort() = default;

    // Two ports stand for the same window exactly when their identities are equal.
    virtual const void* identity() const = 0;

    virtual Rect frame() const = 0;
    // Moves the window, its size unchanged; the adapter rounds to whole pixels.
    virtual void setFrameOrigin(Point origin) = 0;
    // Lets the content settle its size before the frame is read.
    virtual void layoutIfNeeded() = 0;
    // The screen the window is on; nullopt when it is on none.
    virtual std::optional<ScreenInfo> screen() const = 0;
    // Each change of the window's size.
    [[nodiscard]] virtual ObserverToken addDidResizeObserver(Handler handler) = 0;

    // From now on the frame is saved under name.
    virtual void setFrameAutosaveName(const std::string& name) = 0;
    // Applies the frame saved under name; false when none was saved (or it is unusable).
    virtual bool setFrameUsingName(const std::string& name) = 0;
    virtual void setContentSize(Size size) = 0;
    // The toolkit's own centring.
    virtual void center() = 0;

    virtual void makeKeyAndOrderFront() = 0;
    virtual void orderFront() = 0;
};

} // namespace platform
