#pragma once

#include <functional>

#include "platform/foundation/Date.h"

namespace nulva {

// What the shell uses of the break scheduler: its start, its due state and the callbacks
// through which the delegate ties it to the status item and the notifier.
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
    virtual bool isDue() const = 0;
    virtual void setDue(bool due) = 0;
    // Persisted by the scheduler.
    virtual void setSnoozedUntil(platform::Date date) = 0;
    // A neck break was done: the next suggestion waits, the working time starts again.
    virtual void recordBreakTaken() = 0;
};

} // namespace nulva
