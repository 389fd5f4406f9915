#pragma once

#include "platform/combine/Combine.h"
#include "windows/OnboardingWindow.h"

namespace nulva {

// True once onboarding has been completed (a missing key reads as false).
bool isAppUIAllowed();

// Whether the App UI may stand: published on every evaluation, equal values too;
// subscribers remove the duplicates themselves.
class OnboardingGate {
public:
    const platform::Published<bool>& isOpen() const { return m_isOpen; }

    void evaluate();
    // Evaluates once.
    void start();

private:
    platform::Published<bool> m_isOpen{false};
};

} // namespace nulva
