#pragma once

#include <memory>
#include <optional>

#include "platform/foundation/Lifetime.h"

namespace platform {

class LoopBus;

// GNOME's idle time (org.gnome.Mutter.IdleMonitor on the session bus), which also sees
// native Wayland clients. Each read asks again, asynchronously, and gives the answer to the
// ask before it: a slow compositor never holds the main loop, and a poll uses what the one
// before it learnt. Main thread only.
class MutterIdleMonitor {
public:
    MutterIdleMonitor();
    ~MutterIdleMonitor();

    MutterIdleMonitor(const MutterIdleMonitor&) = delete;
    MutterIdleMonitor& operator=(const MutterIdleMonitor&) = delete;

    // Seconds since the last input as last answered; nullopt before the first answer, and
    // without a session bus or GNOME's monitor. Asks again unless an ask is under way.
    std::optional<double> idleSeconds();
    // The last ask failed: no session bus, or no GNOME monitor on it.
    bool isMissing() const { return m_missing; }
    bool isAsking() const { return m_asking; }

private:
    void ask();

    std::unique_ptr<LoopBus> m_bus;
    std::optional<double> m_answer;
    bool m_missing = false;
    bool m_asking = false;
    Lifetime m_lifetime;
};

} // namespace platform
