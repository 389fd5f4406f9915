#pragma once

#include <optional>

#include "platform/foundation/Date.h"
#include "platform/session/SessionMonitor.h"
#include "platform/session/SessionObserverList.h"

namespace platform {

// Scripted session for tests: emit() plays a notification delivered on the main queue,
// and the idle time is either fixed or counted from a last input on the main loop's clock.
class FakeSessionMonitor final : public SessionMonitor {
public:
    ObserverToken addObserver(SessionEvent event, Handler handler) override;
    double secondsSinceLastInput() override;

    // Script.
    void emit(SessionEvent event) { m_observers.deliver(event); }
    void setIdleSeconds(double seconds);
    // Input happened at date; the idle time grows with the main loop's clock from there.
    void setLastInput(Date date);

    // Observation.
    std::size_t observerCount() const { return m_observers.count(); }
    std::size_t observerCount(SessionEvent event) const { return m_observers.count(event); }
    int observersAdded() const { return m_observers.added(); }
    int observersRemoved() const { return m_observers.removed(); }
    int idleReads() const { return m_idleReads; }

private:
    SessionObserverList m_observers;
    double m_idleSeconds = 0;
    std::optional<Date> m_lastInput;
    int m_idleReads = 0;
};

} // namespace platform
