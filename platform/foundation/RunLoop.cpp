/*
 * Provides the movable cancel handle for timers and the process-wide main loop pointer. That
 * pointer does not own the loop: whoever calls setMain keeps the loop alive until it is replaced,
 * and main() aborts before one is installed.
 */
#include "platform/foundation/RunLoop.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace platform {

namespace {
std::atomic<RunLoop*> g_main{nullptr};
}

TimerToken::TimerToken(std::function<void()> cancel)
    : m_cancel(std::move(cancel))
{
}

TimerToken::TimerToken(TimerToken&& other) noexcept
    : m_cancel(std::exchange(other.m_cancel, nullptr))
{
}

TimerToken& TimerToken::operator=(TimerToken&& other) noexcept
{
    if (this != &other) {
        // Stops the timer held so far; otherwise it would run on with no handle to cancel it.
        cancel();
        m_cancel = std::exchange(other.m_cancel, nullptr);
    }
    return *this;
}

TimerToken::~TimerToken()
{
    cancel();
}

void TimerToken::cancel()
{
    // Emptied first, so isActive() is already false while the callable runs.
    if (auto cancel = std::exchange(m_cancel, nullptr))
        cancel();
}

RunLoop& RunLoop::main()
{
    RunLoop* loop = g_main.load();
    if (!loop) {
        // A programming error: every program and test installs its loop first.
        std::fputs("nulva: no main run loop installed\n", stderr);
        std::abort();
    }
    return *loop;
}

bool RunLoop::hasMain()
{
    return g_main.load() != nullptr;
}

RunLoop* RunLoop::setMain(RunLoop* loop)
{
    return g_main.exchange(loop);
}

} // namespace platform
