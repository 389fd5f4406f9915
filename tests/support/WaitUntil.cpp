/*
 * Polls a condition against a steady-clock deadline with a turn of work between checks; the run
 * loop form supplies a turn that sleeps briefly and then drains the loop.
 */
#include "tests/support/WaitUntil.h"

#include <thread>

#include "platform/foundation/VirtualRunLoop.h"

namespace nulva::test {

bool waitUntil(const std::function<bool()>& done, const std::function<void()>& turn, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        // The last turn may have run past the deadline, so the condition gets one more check
        // before the wait counts as failed.
        if (std::chrono::steady_clock::now() > deadline)
            return done();
        turn();
    }
    return true;
}

bool waitUntil(platform::VirtualRunLoop& loop, const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    loop.drain();
    return waitUntil(
        done,
        [&loop] {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            loop.drain();
        },
        limit);
}

} // namespace nulva::test
