#pragma once

#include <memory>
#include <optional>

#include "platform/foundation/Log.h"

namespace platform {

class X11Connection;

// What the X server knows of the session: the time since the last input (screen-saver
// extension) and whether the displays are powered down (DPMS), asked on the program's one X
// connection (X11Connection). Main thread only. Without a display every answer is nullopt,
// which is logged once; so is a display lost later.
class X11SessionProbe {
public:
    X11SessionProbe();
    ~X11SessionProbe();

    X11SessionProbe(const X11SessionProbe&) = delete;
    X11SessionProbe& operator=(const X11SessionProbe&) = delete;

    bool hasDisplay() const { return m_x != nullptr; }
    std::optional<double> idleSeconds();
    // nullopt when the server has no display power management.
    std::optional<bool> displaysAsleep();

private:
    bool usable();

    std::shared_ptr<X11Connection> m_x;
    bool m_hasScreenSaver = false;
    bool m_hasDpms = false;
    Logger m_log;
};

} // namespace platform
