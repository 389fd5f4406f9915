#pragma once

#include <cstdint>
#include <functional>

namespace nulva {

// What the shell uses of the break notifier: attachment to the notification centre, the
// break post and its withdrawal, and the three response callbacks.
class BreakNotifying {
public:
    virtual ~BreakNotifying() = default;

    std::function<void()> onStart;
    std::function<void()> onLater;
    std::function<void()> onWeekly;

    virtual void attach() = 0;
    virtual void detach() = 0;
    virtual void post(double load) = 0;
    // Moves the generation on, then removes the delivered and pending "nulva.break".
    virtual void withdraw() = 0;
    virtual std::uint64_t generation() const = 0;
};

} // namespace nulva
