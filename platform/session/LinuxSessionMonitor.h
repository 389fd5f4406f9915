#pragma once

#include <array>
#include <memory>
#include <optional>

#include "platform/foundation/Lifetime.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/session/MutterIdleMonitor.h"
#include "platform/session/SessionCondition.h"
#include "platform/session/SessionMonitor.h"
#include "platform/session/SessionObserverList.h"

namespace platform {

class DBusSessionWatcher;
class X11SessionProbe;

// The session on a Linux desktop: sleep, lock and session switches from logind, the screen
// saver from the session bus, display power from DPMS, idle time from the X server (GNOME's
// Mutter when there is none) or, in a Wayland session, where X sees only XWayland clients,
// from Mutter alone (asked without waiting: a poll uses the answer to the one before). Each
// change is told once. An observer added while its condition is known is told the current state on
// the next turn (sleep excepted), so a monitor that starts while the screen is locked learns
// it. Whatever is missing is logged once and reads as "present, not idle".
class LinuxSessionMonitor final : public SessionMonitor {
public:
    static constexpr double displayPollInterval = 5.0;

    LinuxSessionMonitor();
    ~LinuxSessionMonitor() override;

    LinuxSessionMonitor(const LinuxSessionMonitor&) = delete;
    LinuxSessionMonitor& operator=(const LinuxSessionMonitor&) = delete;

    ObserverToken addObserver(SessionEvent event, Handler handler) override;
    double secondsSinceLastInput() override;

    // The D-Bus side follows its services and has read their starting state.
    bool isWatching() const;
    std::optional<bool> condition(SessionCondition condition) const;

private:
    void conditionChanged(SessionCondition condition, bool value);
    void pollDisplays();

    SessionObserverList m_observers;
    std::array<std::optional<bool>, sessionConditionCount> m_conditions;
    std::unique_ptr<X11SessionProbe> m_x11;
    MutterIdleMonitor m_mutter;
    bool m_isWayland = false;
    bool m_noIdleLogged = false;
    TimerToken m_displayTimer;
    Logger m_log;
    Lifetime m_lifetime;
    // Last: it reports through m_lifetime.
    std::unique_ptr<DBusSessionWatcher> m_dbus;
};

} // namespace platform
