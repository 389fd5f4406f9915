#pragma once

#include <functional>

#include "platform/combine/Combine.h"

namespace nulva {

// What the shell, the break card and the exercise session use of the break scheduler: its
// start, its due state and the callbacks through which the delegate ties it to the status
// item and the notifier.
class BreakScheduling {
public:
    virtual ~BreakScheduling() = default;

    std::function<void(bool isDue)> onDueChange;
    std::function<void(double load)> onNotify;
    std::function<void()> onWithdraw;
    std::function<bool()> breakInProgress = [] { return false; };

    virtual void start() = 0;
    // Drops every subscription (the first step of stopping).
    virtual void cancelSubscriptions() = 0;
    // A break is due now; the card and the home page follow it.
    virtual const platform::Published<bool>& isDue() const = 0;
    virtual void setDue(bool due) = 0;
    // Later: no new suggestion for a while, the current one withdrawn.
    virtual void snoozeBreak() = 0;
    // A neck break was done: the next suggestion waits, the working time starts again.
    virtual void recordBreakTaken() = 0;
};

} // namespace nulva
