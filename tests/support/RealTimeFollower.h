#pragma once

#include <chrono>
#include <functional>

namespace platform {
class VirtualRunLoop;
}

namespace nulva::test {

// Moves a virtual loop along with the real clock, for code that compares the kernel's stamps
// with the wall clock (the motion reader): each step waits about a millisecond and advances the
// loop by the real time that passed. Also tells how far the loop's clocks may have lagged the
// real clock at any reading: a bound for comparing times, never a measurement.
class RealTimeFollower {
public:
    explicit RealTimeFollower(platform::VirtualRunLoop& loop);

    // Real seconds since construction.
    double elapsed() const;
    // Follows until `seconds` have passed since construction, running each() after every step.
    void followUntil(double seconds, const std::function<void()>& each = {});
    // Follows until done() holds, at most `limit` of real time; returns done().
    bool followUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);
    // The longest real time from one step's advance to the next step's end: a clock read
    // during a step is at most this much behind the real one.
    double maxLag() const { return m_maxLag; }

private:
    void step();

    platform::VirtualRunLoop& m_loop;
    std::chrono::steady_clock::time_point m_begin;
    double m_followed = 0;
    double m_maxLag = 0;
};

} // namespace nulva::test
