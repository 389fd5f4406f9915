#pragma once

#include <functional>
#include <optional>

#include "platform/combine/Combine.h"
#include "platform/foundation/Lifetime.h"
#include "platform/foundation/RunLoop.h"

namespace nulva {

// The calibrate step's 3, 2, 1: each number stands one second on the main run loop, then the
// number goes and the capture starts. Cancelling stops it where it is, so no capture starts,
// and abandons a capture already running. Main thread only.
class OnboardingCountdown {
public:
    static constexpr int from = 3;
    static constexpr double secondsPerNumber = 1.0;

    // startCapture after the last second; cancelCapture on every cancel.
    OnboardingCountdown(std::function<void()> startCapture, std::function<void()> cancelCapture);
    ~OnboardingCountdown();

    OnboardingCountdown(const OnboardingCountdown&) = delete;
    OnboardingCountdown& operator=(const OnboardingCountdown&) = delete;

    // Starts again from 3, dropping a running countdown.
    void start();
    // Leaving the step: the countdown goes, and so does a capture in progress.
    void cancel();

    // The number shown; none while not counting.
    const platform::Published<std::optional<int>>& number() const { return m_number; }
    bool isCounting() const { return m_number.value().has_value(); }

private:
    void show(int number);

    std::function<void()> m_startCapture;
    std::function<void()> m_cancelCapture;
    platform::Published<std::optional<int>> m_number;
    platform::TimerToken m_next;
    platform::Lifetime m_lifetime;
};

} // namespace nulva
