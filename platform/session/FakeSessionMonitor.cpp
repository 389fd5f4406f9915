/*
 * Keeps a scripted session in memory, where a last input date, once set, wins over the fixed idle
 * seconds.
 */
#include "platform/session/FakeSessionMonitor.h"

#include "platform/foundation/RunLoop.h"

namespace platform {

ObserverToken FakeSessionMonitor::addObserver(SessionEvent event, Handler handler)
{
    return m_observers.add(event, std::move(handler));
}

double FakeSessionMonitor::secondsSinceLastInput()
{
    ++m_idleReads;
    if (m_lastInput)
        return RunLoop::main().now() - *m_lastInput;
    return m_idleSeconds;
}

void FakeSessionMonitor::setIdleSeconds(double seconds)
{
    // Otherwise secondsSinceLastInput() would go on counting from the old date.
    m_lastInput.reset();
    m_idleSeconds = seconds;
}

void FakeSessionMonitor::setLastInput(Date date)
{
    m_lastInput = date;
}

} // namespace platform
