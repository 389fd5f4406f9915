/*
 * Merges D-Bus reports and a poll of display power into one table of known conditions. Both go
 * through conditionChanged(), which stores a new value and then tells the observers. Idle time
 * takes its own path: it is asked for at each call and not kept here.
 */
#include "platform/session/LinuxSessionMonitor.h"

#include <utility>

#include "platform/foundation/ProcessInfo.h"
#include "platform/session/DBusSessionWatcher.h"
#include "platform/session/X11SessionProbe.h"

namespace platform {

LinuxSessionMonitor::LinuxSessionMonitor()
    : m_x11(std::make_unique<X11SessionProbe>())
    , m_isWayland(ProcessInfo::environment("XDG_SESSION_TYPE") == std::optional<std::string>("wayland"))
    , m_log("studio.quorvale.Nulva", "posture")
{
    // Guarded by the lifetime, because a report already posted can outlive the watcher.
    m_dbus = std::make_unique<DBusSessionWatcher>(m_lifetime.whileAlive(
        [this](SessionCondition condition, bool value) { conditionChanged(condition, value); }));

    // If display power cannot be read now, no timer starts and the condition stays unknown.
    if (m_x11->displaysAsleep()) {
        pollDisplays();
        m_displayTimer = RunLoop::main().scheduleRepeatingCoalesced(displayPollInterval, m_lifetime.whileAlive([this] { pollDisplays(); }));
    }
}

LinuxSessionMonitor::~LinuxSessionMonitor()
{
    m_lifetime.end();
    m_dbus.reset();
}

bool LinuxSessionMonitor::isWatching() const
{
    return m_dbus->isWatching();
}

std::optional<bool> LinuxSessionMonitor::condition(SessionCondition condition) const
{
    return m_conditions[static_cast<std::size_t>(condition)];
}

ObserverToken LinuxSessionMonitor::addObserver(SessionEvent event, Handler handler)
{
    // Taken before add(), so that the post below reaches this observer alone and does not tell the
    // others again.
    const std::uint64_t id = m_observers.nextId();
    ObserverToken token = m_observers.add(event, std::move(handler));

    const SessionCondition subject = sessionConditionOf(event);
    const std::optional<bool> known = m_conditions[static_cast<std::size_t>(subject)];
    // A wake is an event, not a state: it is never told again.
    if (subject != SessionCondition::asleep && known && *known == sessionConditionValueOf(event)) {
        // Posted, so that the caller has its token before the handler runs.
        RunLoop::main().post(m_lifetime.whileAlive([this, id, event] { m_observers.deliverTo(id, event); }));
    }
    return token;
}

double LinuxSessionMonitor::secondsSinceLastInput()
{
    std::optional<double> idle;
    if (m_isWayland) {
        // XWayland sees only the input of X clients: its idle time would grow while the
        // user types into native windows.
        idle = m_mutter.idleSeconds();
    } else {
        idle = m_x11->idleSeconds();
        if (!idle)
            idle = m_mutter.idleSeconds();
    }
    if (idle)
        return *idle;
    // Before GNOME's first answer nothing is known yet, and nothing is missing.
    if (!m_mutter.isMissing())
        return 0;
    if (!m_noIdleLogged) {
        m_noIdleLogged = true;
        m_log.notice("no idle time source, never idle");
    }
    return 0;
}

void LinuxSessionMonitor::conditionChanged(SessionCondition condition, bool value)
{
    std::optional<bool>& known = m_conditions[static_cast<std::size_t>(condition)];
    // An unknown condition equals neither true nor false, so the first report is told even when it
    // is false.
    if (known == value)
        return;
    // Stored first, so that a handler asking condition() sees the new value.
    known = value;
    m_observers.deliver(sessionEventFor(condition, value));
}

void LinuxSessionMonitor::pollDisplays()
{
    // A failed poll keeps the last known value.
    if (const std::optional<bool> asleep = m_x11->displaysAsleep())
        conditionChanged(SessionCondition::displaysAsleep, *asleep);
}

} // namespace platform
