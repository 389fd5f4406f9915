#pragma once

#include <optional>
#include <string>

namespace nulva {

// The launch-at-login row of the start-up section. With an outside binding (onboarding's
// pending choice) the switch shows and edits only that binding: no service message, no
// approval button. Without one it shows the login item as the system reports it.
struct StartupRow {
    bool isOn = false;
    std::optional<std::string> detail;
    bool showsOpenLoginItems = false;

    bool operator==(const StartupRow&) const = default;
};

StartupRow startupRow(std::optional<bool> pendingIsOn, bool isEnabled, bool needsApproval,
                      const std::optional<std::string>& message);

} // namespace nulva
