#pragma once

#include <functional>

#include "platform/foundation/NotificationCenter.h"

namespace platform {

// Who closes a popover: the application only, or any loss of focus as well.
enum class PopoverBehavior {
    applicationDefined,
    transient,
    semitransient,
};

// The popover that hangs from the tray item. Main thread only.
class PopoverPort {
public:
    using Handler = std::function<void()>;

    virtual ~PopoverPort() = default;

    virtual bool isShown() const = 0;
    virtual PopoverBehavior behavior() const = 0;
    // Shown, it has asked for the keyboard focus, and the display has neither given it yet nor
    // been given long enough to: a loss of focus reported now may be older than the show.
    virtual bool awaitsFocus() const = 0;
    // Closes it as if the user had.
    virtual void performClose() = 0;
    [[nodiscard]] virtual ObserverToken addDidShowObserver(Handler handler) = 0;
    [[nodiscard]] virtual ObserverToken addDidCloseObserver(Handler handler) = 0;
    // After awaitsFocus() turned false while shown, on a later turn.
    [[nodiscard]] virtual ObserverToken addFocusWaitEndedObserver(Handler handler) = 0;
};

} // namespace platform
