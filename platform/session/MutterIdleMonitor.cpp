#include "platform/session/MutterIdleMonitor.h"

#include <cstdint>

#include <systemd/sd-bus.h>

namespace platform {

namespace {
// The answer is wanted during an evaluation on the main thread.
constexpr std::uint64_t idleCallTimeoutMicroseconds = 500'000;
} // namespace

MutterIdleMonitor::~MutterIdleMonitor()
{
    sd_bus_flush_close_unref(m_bus);
}

std::optional<double> MutterIdleMonitor::idleSeconds()
{
    if (!m_bus && sd_bus_open_user(&m_bus) < 0) {
        m_bus = nullptr;
        return std::nullopt;
    }

    sd_bus_message* call = nullptr;
    if (sd_bus_message_new_method_call(m_bus, &call, "org.gnome.Mutter.IdleMonitor", "/org/gnome/Mutter/IdleMonitor/Core",
            "org.gnome.Mutter.IdleMonitor", "GetIdletime") < 0) {
        // The connection broke; the next read opens a new one.
        m_bus = sd_bus_flush_close_unref(m_bus);
        return std::nullopt;
    }
    sd_bus_message_set_auto_start(call, 0);
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    std::uint64_t milliseconds = 0;
    const int r = sd_bus_call(m_bus, call, idleCallTimeoutMicroseconds, &error, &reply);
    const bool answered = r >= 0 && sd_bus_message_read(reply, "t", &milliseconds) >= 0;
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    sd_bus_message_unref(call);
    if (!answered) {
        if (!sd_bus_is_open(m_bus))
            m_bus = sd_bus_flush_close_unref(m_bus);
        return std::nullopt;
    }
    return static_cast<double>(milliseconds) / 1000.0;
}

} // namespace platform
