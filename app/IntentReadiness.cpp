/*
 * Polls a readiness test on the main run loop and reports the outcome to a callback. When the
 * first test fails, wait() moves both into a shared Wait, and sleepOnce sets a timer again and
 * again until the test passes or the sleeps run out.
 */
#include "app/IntentReadiness.h"

#include <memory>

#include "app/AppDelegate.h"
#include "app/OnboardingGate.h"
#include "platform/foundation/RunLoop.h"

namespace nulva {

namespace {

struct Wait {
    std::function<bool()> isReady;
    std::function<void(bool)> done;
    int sleeps = 0;
    platform::TimerToken timer;
};

void sleepOnce(const std::shared_ptr<Wait>& wait)
{
    wait->timer = platform::RunLoop::main().postAfter(IntentReadiness::pollInterval, [wait] {
        ++wait->sleeps;
        if (wait->isReady()) {
            wait->done(true);
            return;
        }
        // Tested after isReady(), so the thirtieth sleep still gets its check: 31 checks in all,
        // over about 3 s.
        if (wait->sleeps >= IntentReadiness::polls) {
            wait->done(false);
            return;
        }
        sleepOnce(wait);
    });
}

} // namespace

bool IntentReadiness::isReady()
{
    const AppDelegate* delegate = AppDelegate::shared();
    return isAppUIAllowed() && delegate && delegate->appUIInstalled();
}

void IntentReadiness::wait(std::function<void(bool ready)> done)
{
    wait([] { return isReady(); }, std::move(done));
}

void IntentReadiness::wait(std::function<bool()> isReady, std::function<void(bool ready)> done)
{
    if (isReady()) {
        // Here done runs before wait() returns, otherwise on a later run-loop turn; callers must
        // cope with both.
        done(true);
        return;
    }
    auto state = std::make_shared<Wait>();
    state->isReady = std::move(isReady);
    state->done = std::move(done);
    sleepOnce(state);
}

} // namespace nulva
