/*
 * Converts between two descriptions of session presence: a condition with a boolean value, and the
 * SessionEvent announcing that the condition took that value. One function goes from state to
 * event, the other two go back, giving the condition and the value separately. The two switches
 * must stay inverse to each other, because the value is worked out by mapping an event to its
 * condition and back again.
 */
#include "platform/session/SessionCondition.h"

namespace platform {

SessionEvent sessionEventFor(SessionCondition condition, bool value)
{
    switch (condition) {
    case SessionCondition::asleep:
        return value ? SessionEvent::willSleep : SessionEvent::didWake;
    case SessionCondition::locked:
        return value ? SessionEvent::screenIsLocked : SessionEvent::screenIsUnlocked;
    case SessionCondition::inactive:
        return value ? SessionEvent::sessionDidResignActive : SessionEvent::sessionDidBecomeActive;
    case SessionCondition::screenSaverActive:
        return value ? SessionEvent::screenSaverDidStart : SessionEvent::screenSaverDidStop;
    case SessionCondition::displaysAsleep:
        return value ? SessionEvent::screensDidSleep : SessionEvent::screensDidWake;
    }
    // Reached only by a value that is no enumerator, since each case above returns.
    return SessionEvent::didWake;
}

SessionCondition sessionConditionOf(SessionEvent event)
{
    switch (event) {
    case SessionEvent::willSleep:
    case SessionEvent::didWake:
        return SessionCondition::asleep;
    case SessionEvent::screensDidSleep:
    case SessionEvent::screensDidWake:
        return SessionCondition::displaysAsleep;
    case SessionEvent::sessionDidResignActive:
    case SessionEvent::sessionDidBecomeActive:
        return SessionCondition::inactive;
    case SessionEvent::screenIsLocked:
    case SessionEvent::screenIsUnlocked:
        return SessionCondition::locked;
    case SessionEvent::screenSaverDidStart:
    case SessionEvent::screenSaverDidStop:
        return SessionCondition::screenSaverActive;
    }
    return SessionCondition::asleep;
}

bool sessionConditionValueOf(SessionEvent event)
{
    // screenIsUnlocked belongs to locked, whose true event is screenIsLocked; the two differ, so
    // the value is false.
    return sessionEventFor(sessionConditionOf(event), true) == event;
}

} // namespace platform
