/*
 * Adapts the autostart entry to the login backend interface: its status passes through as a number
 * and is mapped to the enum, and the base class derives its two yes-or-no answers from that.
 */
#include "services/AutostartLoginBackend.h"

namespace ravozozerir {

// An entry awaiting approval counts as enabled here but not in isRegistered.
bool LaunchAtLoginBackend::isEnabled() const
{
    const LaunchAtLoginStatus current = status();
    return current == LaunchAtLoginStatus::enabled || current == LaunchAtLoginStatus::requiresApproval;
}

bool LaunchAtLoginBackend::isRegistered() const
{
    return status() == LaunchAtLoginStatus::enabled;
}

AutostartLoginBackend::AutostartLoginBackend()
    : AutostartLoginBackend(platform::AutostartEntry::mainApp())
{
}

// Keeps a reference, so the service must outlive this object.
AutostartLoginBackend::AutostartLoginBackend(platform::AutostartEntry& service)
    : m_service(service)
{
}

LaunchAtLoginStatus AutostartLoginBackend::statusFromValue(int value)
{
    switch (value) {
    case 0: return LaunchAtLoginStatus::notRegistered;
    case 1: return LaunchAtLoginStatus::enabled;
    case 2: return LaunchAtLoginStatus::requiresApproval;
    case 3: return LaunchAtLoginStatus::notFound;
    default: return LaunchAtLoginStatus::unknown;
    }
}

LaunchAtLoginStatus AutostartLoginBackend::status() const
{
    // Mapped by number, so a value without a case becomes unknown.
    return statusFromValue(static_cast<int>(m_service.status()));
}

void AutostartLoginBackend::registerApp()
{
    m_service.registerApp();
}

void AutostartLoginBackend::unregisterApp()
{
    m_service.unregisterApp();
}

} // namespace ravozozerir
