#pragma once

#include <optional>
#include <string>

#include "platform/combine/Combine.h"

namespace nulva {

// The model behind the launch-at-login switch: the library's login item as three published
// values, with every failure turned into a one-line localised message. Main thread only.
class LoginItemService {
public:
    // Reads the library's state; no message.
    LoginItemService();

    static LoginItemService& shared();

    const platform::Published<bool>& isEnabled() const { return m_isEnabled; }
    const platform::Published<bool>& needsApproval() const { return m_needsApproval; }
    const platform::Published<std::optional<std::string>>& message() const { return m_message; }

    // Registers or unregisters the login item, then refreshes whatever happened. The
    // failure of this attempt stays shown, also when the item is still enabled (a failed
    // disable).
    void setEnabled(bool enabled);
    // Re-reads the library's state; a stale failure disappears once the item is enabled.
    void refresh();

private:
    void refresh(bool keepFailure);

    platform::Published<bool> m_isEnabled{false};
    platform::Published<bool> m_needsApproval{false};
    platform::Published<std::optional<std::string>> m_message;
};

} // namespace nulva
