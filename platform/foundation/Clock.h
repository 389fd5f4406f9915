#pragma once

#include "platform/foundation/Date.h"

namespace platform {

// Wall clock and monotonic uptime. Code never reads the system clocks directly:
// it asks the main run loop's clock, which tests replace with a virtual one.
class Clock {
public:
    virtual ~Clock() = default;
    virtual Date now() const = 0;
    // Seconds since an arbitrary fixed origin (boot on the real clock); never goes back.
    virtual double uptime() const = 0;
};

class SystemClock final : public Clock {
public:
    Date now() const override;
    double uptime() const override;
};

// A clock that moves only when told to.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(Date start = Date(1796040000.0), double uptime = 1000.0);
    Date now() const override { return m_now; }
    double uptime() const override { return m_uptime; }

    // Moves both clocks.
    void advance(double seconds);
    // Moves only the wall clock (a clock change by the user or the network).
    void jumpWall(double seconds);
    void setNow(Date now) { m_now = now; }

private:
    Date m_now;
    double m_uptime;
};

} // namespace platform
