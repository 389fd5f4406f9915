#include "services/ExitGuard.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "platform/foundation/Log.h"

namespace ravozozerir::ExitGuard {

namespace {

struct State {
    std::mutex mutex;
    std::atomic<bool> exiting{false};
};

// Never destroyed: workers may consult it during and after static destruction.
State& state()
{
    static State* s = new State;
    return *s;
}

void onExit()
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.exiting = true;
}

} // namespace

void arm()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Touch the logging statics first so they are destroyed after the hook has run.
        platform::log::setSink(platform::log::setSink(nullptr));
        state();
        std::atexit(onExit);
    });
}

bool runUnlessExiting(const std::function<void()>& step)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.exiting)
        return false;
    step();
    return true;
}

bool exiting()
{
    return state().exiting.load();
}

const std::atomic<bool>* cancelFlag()
{
    return &state().exiting;
}

} // namespace ravozozerir::ExitGuard
