/*
 * Counts down with a chain of one-shot timers: show publishes its number and arms the timer for
 * the next, and m_next holds the pending one, so replacing it breaks the chain.
 */
#include "windows/OnboardingCountdown.h"

namespace nulva {

OnboardingCountdown::OnboardingCountdown(std::function<void()> startCapture, std::function<void()> cancelCapture)
    : m_startCapture(std::move(startCapture))
    , m_cancelCapture(std::move(cancelCapture))
{
}

OnboardingCountdown::~OnboardingCountdown()
{
    m_lifetime.end();
}

void OnboardingCountdown::start()
{
    m_next = {};
    show(from);
}

void OnboardingCountdown::show(int number)
{
    m_number = number;
    m_next = platform::RunLoop::main().postAfter(secondsPerNumber, m_lifetime.whileAlive([this, number] {
        // From 3, the timers show 2 and 1, and the third starts the capture.
        if (number > 1) {
            show(number - 1);
            return;
        }
        // Cleared first, so isCounting is already false inside startCapture.
        m_next = {};
        m_number = std::nullopt;
        if (m_startCapture)
            m_startCapture();
    }));
}

void OnboardingCountdown::cancel()
{
    m_next = {};
    if (m_number.value())
        m_number = std::nullopt;
    if (m_cancelCapture)
        m_cancelCapture();
}

} // namespace nulva
