/*
 * Drives a virtual loop from the steady clock: each step sleeps briefly, then advances the loop by
 * the real time not yet followed, so oversleeping does not add up as drift.
 */
#include "tests/support/RealTimeFollower.h"

#include <algorithm>
#include <thread>

#include "platform/foundation/VirtualRunLoop.h"

namespace nulva::test {

RealTimeFollower::RealTimeFollower(platform::VirtualRunLoop& loop)
    : m_loop(loop)
    , m_begin(std::chrono::steady_clock::now())
{
}

double RealTimeFollower::elapsed() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_begin).count();
}

void RealTimeFollower::step()
{
    // What runs during this step finds the loop's clocks at least at the previous step's time.
    const double previous = m_followed;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const double real = elapsed();
    m_loop.advance(real - m_followed);
    m_followed = real;
    // If the last step followed to 0.010 s and this one's callbacks end at 0.015 s, the lag is
    // 0.005 s.
    m_maxLag = std::max(m_maxLag, elapsed() - previous);
}

void RealTimeFollower::followUntil(double seconds, const std::function<void()>& each)
{
    while (m_followed < seconds) {
        step();
        if (each)
            each();
    }
}

bool RealTimeFollower::followUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const double until = elapsed() + std::chrono::duration<double>(limit).count();
    while (!done() && elapsed() < until)
        step();
    // Asked again, so a condition met by the last step before the limit still counts.
    return done();
}

} // namespace nulva::test
