#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/NulvaIntentError.h"
#include "app/PauseLength.h"

namespace nulva {

struct DayLog;

// What an intent answers: an error, or its dialog (and today's value).
struct IntentResult {
    std::optional<NulvaIntentError> error;
    std::string dialog;
    int value = 0;
};

// The five actions the program offers to the desktop's shortcuts. Each first waits until
// the program is ready (IntentReadiness) and fails locked otherwise, changing nothing; then
// it acts on the shared environment and the delegate's status item. Completions run on
// the main run loop, once.
class NulvaIntents {
public:
    using Completion = std::function<void(const IntentResult&)>;

    static void pause(PauseLength length, Completion done);
    static void resume(Completion done);
    // Starts the routine from the status item; without one, nothing happens.
    static void startNeckBreak(Completion done);
    // Fails with noAirPods before anything opens when head motion is not authorized;
    // starts the calibrator also without a status item.
    static void calibrate(Completion done);
    static void todayPosture(Completion done);

    // Today's value and dialog from the day and the neck load (capped at 100 percent).
    static IntentResult today(const DayLog& day, double load);
};

} // namespace nulva
