/*
 * Turns a SessionEvent into a constant string spelled like its enumerator. The strings are
 * literals, so a caller may keep the pointer for the life of the program and must not free it.
 */
#include "platform/session/SessionMonitor.h"

namespace platform {

const char* sessionEventName(SessionEvent event)
{
    switch (event) {
    case SessionEvent::willSleep:
        return "willSleep";
    case SessionEvent::didWake:
        return "didWake";
    case SessionEvent::screensDidSleep:
        return "screensDidSleep";
    case SessionEvent::screensDidWake:
        return "screensDidWake";
    case SessionEvent::sessionDidResignActive:
        return "sessionDidResignActive";
    case SessionEvent::sessionDidBecomeActive:
        return "sessionDidBecomeActive";
    case SessionEvent::screenIsLocked:
        return "screenIsLocked";
    case SessionEvent::screenIsUnlocked:
        return "screenIsUnlocked";
    case SessionEvent::screenSaverDidStart:
        return "screenSaverDidStart";
    case SessionEvent::screenSaverDidStop:
        return "screenSaverDidStop";
    }
    // Only a value that is no enumerator gets here; the result is therefore never null.
    return "unknown";
}

} // namespace platform
