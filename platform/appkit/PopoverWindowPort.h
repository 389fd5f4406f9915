#pragma once

#include "platform/appkit/Geometry.h"
#include "platform/appkit/PopoverPort.h"

namespace platform {

// The tray popover as its owner drives it: behaviour, where it hangs, and whether its page
// tree exists. Main thread only.
class PopoverWindowPort : public PopoverPort {
public:
    virtual void setBehavior(PopoverBehavior behavior) = 0;
    // Shows it hanging from anchor (or moves it there) and activates the application; a
    // refused activation is no error.
    virtual void show(const Rect& anchor) = 0;
    // Closes at once, without the fade of performClose().
    virtual void close() = 0;

    virtual bool hasContent() const = 0;
    // Drops the page tree; the next presentation builds a new one.
    virtual void dropContent() = 0;
    // Takes the application's current appearance (light or dark).
    virtual void updateAppearance() = 0;
};

} // namespace platform
