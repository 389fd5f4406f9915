#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/appkit/GlobalClickMonitor.h"
#include "platform/appkit/PopoverPort.h"
#include "platform/foundation/Lifetime.h"
#include "platform/foundation/NotificationCenter.h"

namespace ravozozerir {

// Closes a transient popover when the user turns elsewhere: a click in another
// application (watched only while the popover is shown), this application resigning
// active, or another application becoming active; never while a modal window is up, and
// not for a change of focus while this application holds the focus again. A change of focus
// reported while the popover still awaits the focus it asked for may be older than its show:
// it is judged when that wait ends. Each decision is logged with its cause.
// Over platform::AppPort and platform::GlobalClickMonitor as installed. Main thread.
class PopoverFocusDismissal {
public:
    explicit PopoverFocusDismissal(std::shared_ptr<platform::PopoverPort> popover);
    // Ends the observations and removes a click monitor still installed.
    ~PopoverFocusDismissal();
    PopoverFocusDismissal(const PopoverFocusDismissal&) = delete;
    PopoverFocusDismissal& operator=(const PopoverFocusDismissal&) = delete;

    bool hasClickMonitor() const { return m_clickMonitor.has_value(); }

private:
    void installClickMonitor();
    void removeClickMonitor();
    // What told of the user turning elsewhere.
    struct Trigger {
        // For the log: "resign active", "application activated (pid N)", ...
        std::string name;
        bool ownActivation = false;
        // A report of the focus, which may lag behind the display; a click does not.
        bool focusChange = true;
    };
    void dismissCheck(const Trigger& trigger);
    void focusWaitEnded();

    std::shared_ptr<platform::PopoverPort> m_popover;
    std::optional<platform::GlobalClickMonitor::Token> m_clickMonitor;
    // The last change of focus reported while the popover awaited the focus.
    std::optional<Trigger> m_waiting;
    std::vector<platform::ObserverToken> m_observers;
    platform::ObserverToken m_workspaceObserver;
    platform::Lifetime m_lifetime;
};

} // namespace ravozozerir
