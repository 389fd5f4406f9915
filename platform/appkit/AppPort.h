#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/foundation/NotificationCenter.h"

namespace platform {

class WindowPort;

// Whether the application shows in the taskbar and window cycle (regular) or lives in the
// tray only (accessory).
enum class ActivationPolicy {
    regular,
    accessory,
    prohibited,
};

// The running application as the library sees it: activity, activation of other
// applications, modal windows, the activation policy and termination. Observers are called
// on the main thread. The program installs its toolkit's port; tests install a fake.
class AppPort {
public:
    using Handler = std::function<void()>;
    // The process identifier of the application that became active; nullopt when it
    // cannot be told.
    using ActivationHandler = std::function<void(std::optional<int> processIdentifier)>;

    virtual ~AppPort() = default;

    // The installed port, or an inert one (never active, no events, terminate exits).
    static AppPort& shared();
    static AppPort* setShared(AppPort* port);

    virtual bool isActive() const = 0;
    // Whether the display holds the keyboard focus in one of this application's windows at
    // this moment. The activity observers may lag behind it: a resign reported now may stand
    // for a loss the application has since made good. isActive() where the display cannot say.
    virtual bool holdsFocus() const { return isActive(); }
    [[nodiscard]] virtual ObserverToken addDidBecomeActiveObserver(Handler handler) = 0;
    [[nodiscard]] virtual ObserverToken addDidResignActiveObserver(Handler handler) = 0;
    // Any application becoming active, this one included.
    [[nodiscard]] virtual ObserverToken addApplicationActivatedObserver(ActivationHandler handler) = 0;

    virtual int processIdentifier() const = 0;
    virtual bool hasModalWindow() const = 0;
    virtual void activateIgnoringOtherApps() = 0;
    // The ordinary quit path: the application's should-terminate handling, then exit.
    virtual void terminate() = 0;

    virtual ActivationPolicy activationPolicy() const = 0;
    virtual void setActivationPolicy(ActivationPolicy policy) = 0;
    // An informational request for the user's attention.
    virtual void requestUserAttention() = 0;

    // The window that takes keyboard input, and the application's main window; null when none.
    virtual std::shared_ptr<WindowPort> keyWindow() = 0;
    virtual std::shared_ptr<WindowPort> mainWindow() = 0;
};

} // namespace platform
