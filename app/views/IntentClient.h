#pragma once

#include <ostream>

#include "app/CommandLine.h"

namespace nulva {

// "nulva intent NAME": asks the running Nulva over the session bus, starting one (this
// program, detached, with the options given before "intent") when none runs, and prints the
// answer, or shows today's as a notification. Needs no display.
// Exit status: 0, exitTemporaryFailure when locked, exitNoPermission without head-motion
// access, exitUsage for a refused argument, exitUnavailable when Nulva cannot be reached.
// Runs on the main run loop (Qt's).
class IntentClient {
public:
    static constexpr int startTimeoutMs = 10000;
    // Longer than the intents' readiness wait.
    static constexpr int callTimeoutMs = 30000;
    static constexpr int notifyTimeoutMs = 5000;

    static int run(const IntentRequest& request, std::ostream& out, std::ostream& err);
};

} // namespace nulva
