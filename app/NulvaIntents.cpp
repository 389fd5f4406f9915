/*
 * Runs the shortcut actions behind a readiness wait. Each action passes its completion and a
 * lambda to whenReady, which calls the lambda only when the wait reports ready and hands its
 * IntentResult to the completion. The lambdas look up the shared environment and the status item
 * when they run, not when the intent is asked for, so neither is touched before readiness. today()
 * gets its figures as arguments and does not use the environment.
 */
#include "app/NulvaIntents.h"

#include <algorithm>
#include <cmath>

#include "app/AppDelegate.h"
#include "app/IntentReadiness.h"
#include "app/NulvaEnvironment.h"
#include "app/StatusItemControlling.h"
#include "platform/appkit/AppPort.h"
#include "platform/foundation/Bundle.h"
#include "posture/Calibrator.h"
#include "posture/DayLog.h"
#include "posture/HistoryStore.h"
#include "posture/MotionHub.h"
#include "posture/PauseController.h"
#include "posture/PostureEngine.h"
#include "ui/style/Formatting.h"

namespace nulva {

namespace {

// Runs action once ready; a wait that runs out ends the intent with the locked error.
void whenReady(NulvaIntents::Completion done, std::function<IntentResult()> action)
{
    // Both callables are moved into the callback, because the caller's stack frame may be gone
    // when the wait ends.
    IntentReadiness::wait([done = std::move(done), action = std::move(action)](bool ready) {
        if (!ready) {
            done(IntentResult{NulvaIntentError(NulvaIntentError::Kind::locked), {}, 0});
            return;
        }
        done(action());
    });
}

// Null while there is no delegate, otherwise whatever menuBar() gives, so callers check the result
// before use.
StatusItemControlling* statusItem()
{
    AppDelegate* delegate = AppDelegate::shared();
    return delegate ? delegate->menuBar() : nullptr;
}

} // namespace

void NulvaIntents::pause(PauseLength length, Completion done)
{
    whenReady(std::move(done), [length] {
        NulvaEnvironment::shared().pause().pause(duration(length));
        IntentResult result;
        result.dialog = platform::Bundle::main().localizedFormat("intents.pause.done %@", {title(duration(length))});
        return result;
    });
}

void NulvaIntents::resume(Completion done)
{
    whenReady(std::move(done), [] {
        NulvaEnvironment::shared().pause().resume();
        IntentResult result;
        result.dialog = platform::Bundle::main().localizedString("intents.resume.done");
        return result;
    });
}

void NulvaIntents::startNeckBreak(Completion done)
{
    whenReady(std::move(done), [] {
        if (StatusItemControlling* item = statusItem())
            item->startBreak();
        return IntentResult{};
    });
}

void NulvaIntents::calibrate(Completion done)
{
    whenReady(std::move(done), [] {
        NulvaEnvironment& environment = NulvaEnvironment::shared();
        // Checked first, so a refusal leaves the popover as it was and the calibrator unstarted.
        if (environment.hub().authorization().value() != MotionAuthorization::authorized)
            return IntentResult{NulvaIntentError(NulvaIntentError::Kind::noAirPods), {}, 0};
        if (StatusItemControlling* item = statusItem(); item && item->hasButton()) {
            // A popover already shown is not shown again, only routed to its home page.
            if (!item->isPopoverShown()) {
                platform::AppPort::shared().activateIgnoringOtherApps();
                item->showPopover();
            }
            item->goHome();
        }
        environment.calibrator().start();
        return IntentResult{};
    });
}

void NulvaIntents::todayPosture(Completion done)
{
    whenReady(std::move(done), [] {
        NulvaEnvironment& environment = NulvaEnvironment::shared();
        return today(environment.history().today().value(), environment.engine().load().value());
    });
}

IntentResult NulvaIntents::today(const DayLog& day, double load)
{
    // Only the upper end is capped: a load of 1.3 reads as 100 percent.
    const std::string loadText = formatPercent(std::min(load, 1.0));
    const MinuteBucket totals = day.totals();
    // Drifting counts as good: upright 50, drifting 20 and slouching 30 give 70 of 100 tracked, so
    // the value is 70.
    const double good = double(totals.upright) + double(totals.drifting);
    const double tracked = good + double(totals.slouching);
    IntentResult result;
    // Too little tracked gives the value 0 with its own dialog; leaving here also keeps a day with
    // nothing tracked from dividing by zero below.
    if (tracked < 60) {
        result.value = 0;
        result.dialog = platform::Bundle::main().localizedFormat("intents.today.none %@", {loadText});
        return result;
    }
    const double ratio = good / tracked;
    result.value = static_cast<int>(std::lround(ratio * 100));
    result.dialog = platform::Bundle::main().localizedFormat("intents.today.done %@ %@", {formatPercent(ratio), loadText});
    return result;
}

} // namespace nulva
