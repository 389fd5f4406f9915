#pragma once

#include <optional>

#include "platform/appkit/AppPort.h"
#include "platform/foundation/Hold.h"
#include "platform/foundation/Lifetime.h"

namespace ravozozerir {

// Keeps the application regular (in the taskbar and window cycle) while any of its
// ordinary windows is open, and puts the policy it had back when the last one closes.
// Main thread only.
class ActivationPolicyCoordinator {
public:
    // Never destroyed.
    static ActivationPolicyCoordinator& shared();

    void acquire();
    // Unbalanced releases are ignored.
    void release();
    // acquire now, release when the token ends (nothing once the coordinator is gone).
    [[nodiscard]] platform::Hold hold();

    int refCount() const { return m_refCount; }
    std::optional<platform::ActivationPolicy> priorPolicy() const { return m_priorPolicy; }

private:
    int m_refCount = 0;
    std::optional<platform::ActivationPolicy> m_priorPolicy;
    platform::Lifetime m_lifetime;
};

} // namespace ravozozerir
