#pragma once

#include <optional>

struct sd_bus;

namespace platform {

// GNOME's idle time (org.gnome.Mutter.IdleMonitor on the session bus), which also sees
// native Wayland clients. Main thread; each read is one short blocking call.
class MutterIdleMonitor {
public:
    MutterIdleMonitor() = default;
    ~MutterIdleMonitor();

    MutterIdleMonitor(const MutterIdleMonitor&) = delete;
    MutterIdleMonitor& operator=(const MutterIdleMonitor&) = delete;

    // Seconds since the last input; nullopt without a session bus or GNOME's monitor.
    std::optional<double> idleSeconds();

private:
    sd_bus* m_bus = nullptr;
};

} // namespace platform
