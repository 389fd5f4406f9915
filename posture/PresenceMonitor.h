#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/combine/Combine.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Lifetime.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/session/SessionMonitor.h"

namespace nulva {

// Decides whether the user is at the computer, from the session's lock, sleep, display,
// screen-saver and session-switch notifications and the time since the last input.
class PresenceMonitor {
public:
    // Seconds without input after which the user counts as idle.
    static constexpr double idleThreshold = 300;
    static constexpr double evaluationInterval = 5.0;

    explicit PresenceMonitor(std::shared_ptr<platform::SessionMonitor> session);
    ~PresenceMonitor();

    PresenceMonitor(const PresenceMonitor&) = delete;
    PresenceMonitor& operator=(const PresenceMonitor&) = delete;

    platform::Published<bool> isAtMac;
    platform::Published<bool> isIdle;
    platform::Published<std::optional<platform::Date>> absentSince;

    // Called when the machine wakes, before the evaluation that follows.
    std::function<void()> onWake;

    void start();
    void stop();
    bool isStarted() const { return m_timer.isActive(); }

private:
    void observe(platform::SessionEvent event, std::function<void()> handler);
    void evaluate();

    std::shared_ptr<platform::SessionMonitor> m_session;
    platform::TimerToken m_timer;
    bool m_isLocked = false;
    bool m_isAsleep = false;
    bool m_isDisplayAsleep = false;
    bool m_isScreenSaverRunning = false;
    bool m_isSessionInactive = false;
    std::vector<platform::ObserverToken> m_observers;
    platform::Logger m_log;
    platform::Lifetime m_lifetime;
};

} // namespace nulva
