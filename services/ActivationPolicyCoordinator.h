#pragma once

#include <optional>

#include "platform/appkit/AppPort.h"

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

    int refCount() const { return m_refCount; }
    std::optional<platform::ActivationPolicy> priorPolicy() const { return m_priorPolicy; }

private:
    int m_refCount = 0;
    std::optional<platform::ActivationPolicy> m_priorPolicy;
};

} // namespace ravozozerir
