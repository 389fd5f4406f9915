/*
 * Folds session events and a polled input-idle time into three published values. Each observed
 * event sets or clears one condition flag and then runs evaluate(). A repeating timer runs it too,
 * because idleness grows without causing an event. Observation begins with start(), which also
 * evaluates once at the end so that the values are current without waiting for the first tick.
 */
#include "posture/PresenceMonitor.h"

#include <cmath>
#include <utility>

namespace nulva {

using platform::SessionEvent;

PresenceMonitor::PresenceMonitor(std::shared_ptr<platform::SessionMonitor> session)
    : isAtMac(true)
    , isIdle(false)
    , absentSince(std::nullopt)
    , m_session(std::move(session))
    , m_log("studio.quorvale.Nulva", "posture")
{
}

PresenceMonitor::~PresenceMonitor()
{
    stop();
}

void PresenceMonitor::start()
{
    // An active timer marks a started monitor; without this check a second start() would register
    // the observers again.
    if (m_timer.isActive())
        return;

    observe(SessionEvent::willSleep, [this] { m_isAsleep = true; });
    // onWake runs inside the handler, so isAtMac and absentSince still hold their values from
    // before the wake.
    observe(SessionEvent::didWake, [this] {
        m_isAsleep = false;
        if (onWake)
            onWake();
    });
    observe(SessionEvent::screensDidSleep, [this] { m_isDisplayAsleep = true; });
    observe(SessionEvent::screensDidWake, [this] { m_isDisplayAsleep = false; });
    observe(SessionEvent::sessionDidResignActive, [this] { m_isSessionInactive = true; });
    observe(SessionEvent::sessionDidBecomeActive, [this] { m_isSessionInactive = false; });
    observe(SessionEvent::screenIsLocked, [this] { m_isLocked = true; });
    observe(SessionEvent::screenIsUnlocked, [this] { m_isLocked = false; });
    observe(SessionEvent::screenSaverDidStart, [this] { m_isScreenSaverRunning = true; });
    observe(SessionEvent::screenSaverDidStop, [this] { m_isScreenSaverRunning = false; });

    m_timer = platform::RunLoop::main().scheduleRepeatingCoalesced(evaluationInterval, m_lifetime.whileAlive([this] { evaluate(); }));
    evaluate();
}

void PresenceMonitor::stop()
{
    m_timer.cancel();
    // The condition flags keep their values.
    m_observers.clear();
}

void PresenceMonitor::observe(SessionEvent event, std::function<void()> handler)
{
    m_observers.push_back(m_session->addObserver(event, m_lifetime.whileAlive([this, handler = std::move(handler)] {
        handler();
        evaluate();
    })));
}

void PresenceMonitor::evaluate()
{
    double idleSeconds = m_session->secondsSinceLastInput();
    // A clock step or a broken source must not move the absence into the future.
    if (!std::isfinite(idleSeconds) || idleSeconds < 0)
        idleSeconds = 0;

    // One raised flag is enough for absence. After a wake the user stays away while the screen is
    // still locked.
    const bool atMac = !m_isLocked && !m_isAsleep && !m_isDisplayAsleep && !m_isScreenSaverRunning
        && !m_isSessionInactive;
    if (atMac != isAtMac.value()) {
        isAtMac = atMac;
        m_log.info(std::string("at mac=") + (atMac ? "true" : "false"));
    }

    const bool idle = idleSeconds >= idleThreshold;
    if (idle != isIdle.value()) {
        isIdle = idle;
        m_log.info(std::string("idle=") + (idle ? "true" : "false"));
    }

    if (!atMac || idle) {
        // The first cause fixes the start: a lock that follows during an idle absence does not
        // move it.
        if (!absentSince.value()) {
            const platform::Date now = platform::RunLoop::main().now();
            // Idleness shows only after the threshold, so its start is moved back to the last
            // input: 302 idle seconds give now - 302. Other causes count from now.
            absentSince = atMac ? now - idleSeconds : now;
        }
    } else if (absentSince.value()) {
        absentSince = std::nullopt;
    }
}

} // namespace nulva
