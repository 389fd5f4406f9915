/*
 * Returns the idle time left by the last finished ask and sends a new one unless one is still
 * pending. The session bus is opened on demand and dropped when a call cannot be made or sent.
 * m_missing is set by a failure and cleared by the next good answer, which keeps "not answered
 * yet" apart from "no source".
 */
#include "platform/session/MutterIdleMonitor.h"

#include <cstdint>
#include <string>

#include <systemd/sd-bus.h>

#include "platform/session/LoopBus.h"

namespace platform {

namespace {
// Within one poll's interval, so that a silent compositor holds no more than one ask.
constexpr double idleCallTimeoutSeconds = 2.0;
} // namespace

MutterIdleMonitor::MutterIdleMonitor() = default;

MutterIdleMonitor::~MutterIdleMonitor()
{
    // The bus closes after this, and a call still pending must not touch the members.
    m_lifetime.end();
}

std::optional<double> MutterIdleMonitor::idleSeconds()
{
    if (!m_asking)
        ask();
    return m_answer;
}

void MutterIdleMonitor::ask()
{
    if (m_bus && !m_bus->isOpen())
        m_bus.reset(); // broken: a new one is opened
    if (!m_bus) {
        std::string error;
        m_bus = LoopBus::open(LoopBus::Kind::session, error);
        if (!m_bus) {
            m_missing = true;
            m_answer.reset();
            return;
        }
    }
    sd_bus_message* call = nullptr;
    if (sd_bus_message_new_method_call(m_bus->bus(), &call, "org.gnome.Mutter.IdleMonitor",
            "/org/gnome/Mutter/IdleMonitor/Core", "org.gnome.Mutter.IdleMonitor", "GetIdletime") < 0) {
        m_bus.reset();
        m_missing = true;
        m_answer.reset();
        return;
    }
    // Asking must not start the service.
    sd_bus_message_set_auto_start(call, 0);
    m_asking = m_bus->call(call, idleCallTimeoutSeconds,
        m_lifetime.whileAlive([this](sd_bus_message* reply, const sd_bus_error*) {
            m_asking = false;
            std::uint64_t milliseconds = 0;
            if (reply && sd_bus_message_read(reply, "t", &milliseconds) >= 0) {
                // The answer is in milliseconds: 1500 becomes 1.5.
                m_answer = static_cast<double>(milliseconds) / 1000.0;
                m_missing = false;
            } else {
                m_answer.reset();
                m_missing = true;
            }
        }));
    sd_bus_message_unref(call);
    if (!m_asking) {
        // The next ask then opens a new connection.
        m_bus.reset();
        m_missing = true;
        m_answer.reset();
    }
}

} // namespace platform
