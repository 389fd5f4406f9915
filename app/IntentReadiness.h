#pragma once

#include <functional>

namespace nulva {

// Waits, without blocking the run loop, until the program is ready for an intent:
// onboarding completed and the App UI installed. Checks at once, then after each of 30
// sleeps of 0.1 s; done(false) after the last one still finds it not ready.
class IntentReadiness {
public:
    static constexpr int polls = 30;
    static constexpr double pollInterval = 0.1;

    // The program's own readiness.
    static bool isReady();
    static void wait(std::function<void(bool ready)> done);
    // The same over a given readiness test.
    static void wait(std::function<bool()> isReady, std::function<void(bool ready)> done);
};

} // namespace nulva
