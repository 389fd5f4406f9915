/*
 * Reads the onboarding flag from the user defaults and publishes it whenever evaluate() or start()
 * is called.
 */
#include "app/OnboardingGate.h"

#include "platform/foundation/UserDefaults.h"

namespace nulva {

bool isAppUIAllowed()
{
    return platform::UserDefaults::standard().boolValue(onboardingCompletedKey).value_or(false);
}

void OnboardingGate::evaluate()
{
    m_isOpen = isAppUIAllowed();
}

void OnboardingGate::start()
{
    evaluate();
}

} // namespace nulva
