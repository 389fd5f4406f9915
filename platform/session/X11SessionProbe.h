#pragma once

#include <optional>

#include "platform/foundation/Log.h"

struct _XDisplay;

namespace platform {

// What the X server knows of the session: the time since the last input (XScreenSaver
// extension) and whether the displays are powered down (DPMS). Main thread only. Without a
// display every answer is nullopt, which is logged once.
class X11SessionProbe {
public:
    X11SessionProbe();
    ~X11SessionProbe();

    X11SessionProbe(const X11SessionProbe&) = delete;
    X11SessionProbe& operator=(const X11SessionProbe&) = delete;

    bool hasDisplay() const { return m_display != nullptr; }
    std::optional<double> idleSeconds();
    // nullopt when the server has no display power management.
    std::optional<bool> displaysAsleep();

private:
    bool usable();

    _XDisplay* m_display = nullptr;
    bool m_hasScreenSaver = false;
    bool m_hasDpms = false;
    Logger m_log;
};

} // namespace platform
