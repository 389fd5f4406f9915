#pragma once

#include <functional>

namespace nulva {

inline constexpr const char* onboardingCompletedKey = "nulva.onboardingCompleted";
inline constexpr const char* onboardingCompletedNotification = "studio.quorvale.Nulva.onboardingCompleted";

// The onboarding window as the delegate drives it. When onboarding finishes (once) the
// window stores "nulva.onboardingCompleted", posts the completion notification, then calls
// beforeDismiss with the continuation that closes it; onClose follows the close.
class OnboardingWindow {
public:
    using Continuation = std::function<void()>;

    virtual ~OnboardingWindow() = default;

    std::function<void(Continuation)> beforeDismiss;
    std::function<void()> onClose;

    virtual void show() = 0;
};

} // namespace nulva
