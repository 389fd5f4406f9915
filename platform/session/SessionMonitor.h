#pragma once

#include <functional>

#include "platform/foundation/NotificationCenter.h"

namespace platform {

// The presence notifications of the login session, in pairs.
enum class SessionEvent {
    willSleep,
    didWake,
    screensDidSleep,
    screensDidWake,
    sessionDidResignActive,
    sessionDidBecomeActive,
    screenIsLocked,
    screenIsUnlocked,
    screenSaverDidStart,
    screenSaverDidStop,
};

const char* sessionEventName(SessionEvent event);

// The session's presence notifications and the time since the last input. Main thread only.
class SessionMonitor {
public:
    using Handler = std::function<void()>;

    virtual ~SessionMonitor() = default;

    // Calls handler on the main run loop for every event of that kind until the token is
    // dropped.
    [[nodiscard]] virtual ObserverToken addObserver(SessionEvent event, Handler handler) = 0;

    // Seconds since the last keyboard or pointer input of the session; 0 when unknown.
    virtual double secondsSinceLastInput() = 0;
};

} // namespace platform
