#pragma once

#include "platform/login/AutostartEntry.h"
#include "services/LaunchAtLoginBackend.h"

namespace ravozozerir {

// The login item of this program on Linux: its XDG autostart entry.
class AutostartLoginBackend final : public LaunchAtLoginBackend {
public:
    // Over the program's own service.
    AutostartLoginBackend();
    explicit AutostartLoginBackend(platform::AutostartEntry& service);

    // The service's status value: 0 notRegistered, 1 enabled, 2 requiresApproval,
    // 3 notFound; any other value is unknown.
    LaunchAtLoginStatus status() const override;
    void registerApp() override;
    void unregisterApp() override;

    static LaunchAtLoginStatus statusFromValue(int value);

private:
    platform::AutostartEntry& m_service;
};

} // namespace ravozozerir
