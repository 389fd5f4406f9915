#pragma once

#include "platform/foundation/Lifetime.h"
#include "windows/OnboardingWindow.h"

namespace nulva {

// Until the onboarding window lands: shows no window and, on the next turn, finishes as the
// real one does when the user is done: stores completion, posts it, then dismisses through
// beforeDismiss and onClose. Logs once that this happened.
class OnboardingWindowStandIn final : public OnboardingWindow {
public:
    void show() override;

private:
    void finish();

    bool m_finished = false;
    platform::Lifetime m_lifetime;
};

} // namespace nulva
