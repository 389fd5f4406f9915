/*
 * Completes onboarding without showing a window: show() posts finish() to the main run loop, which
 * stores the completion, posts the notification and then runs the closing callbacks.
 */
#include "app/standins/OnboardingWindowStandIn.h"

#include "app/AppLog.h"
#include "app/OnboardingGate.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"

namespace nulva {

void OnboardingWindowStandIn::show()
{
    platform::RunLoop::main().post(m_lifetime.whileAlive([this] { finish(); }));
}

void OnboardingWindowStandIn::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    appLogger().info("onboarding window not in this build; onboarding marked complete");
    // Stored before the notification goes out, so an observer that reads the key finds it true.
    platform::UserDefaults::standard().set(onboardingCompletedKey, true);
    platform::NotificationCenter::defaultCenter().post(onboardingCompletedNotification);

    // onClose may drop this window: nothing of it is touched once the callbacks run.
    auto close = onClose;
    auto dismiss = beforeDismiss;
    // Holds its own copy of close, so beforeDismiss may run it after this window is gone.
    Continuation closeWindow = [close] {
        if (close)
            close();
    };
    if (dismiss)
        dismiss(closeWindow);
    else
        closeWindow();
}

} // namespace nulva
