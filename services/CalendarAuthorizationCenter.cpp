/*
 * Keeps the last read calendar status in m_status and updates it on refresh, on polling and after
 * an access request. Status reads and requests go to a probe, and m_upkeep drives the repeated
 * refreshes. Before a reread the probe's store is usually reset, so the order is reset, then read,
 * then publish.
 */
#include "services/CalendarAuthorizationCenter.h"

#include "services/MainThread.h"

namespace ravozozerir {

CalendarAuthorizationStatus SystemCalendarAuthorizationProbe::authorizationStatus()
{
    return CalendarAuthorizationStatus::restricted;
}

void SystemCalendarAuthorizationProbe::resetStore()
{
}

void SystemCalendarAuthorizationProbe::requestFullAccess(GrantReply reply)
{
    // Posted instead of called directly, so the reply does not run inside the caller's own
    // request.
    platform::RunLoop::main().post([reply = std::move(reply)] { reply(false); });
}

// The two flags matter only for 0 and for unlisted values. With 0, a running request shows
// requesting, and one that has ended without changing the status shows denied; 1 to 4 ignore both
// flags.
CalendarDisplayState resolveCalendarDisplayState(CalendarAuthorizationStatus status, bool isRequesting,
                                                 bool hasRequested)
{
    switch (static_cast<int>(status)) {
    case 0:
        if (isRequesting)
            return CalendarDisplayState::requesting;
        return hasRequested ? CalendarDisplayState::denied : CalendarDisplayState::idle;
    case 1: return CalendarDisplayState::restricted;
    case 2: return CalendarDisplayState::denied;
    case 3: return CalendarDisplayState::granted;
    case 4: return CalendarDisplayState::limited;
    default: return isRequesting ? CalendarDisplayState::requesting : CalendarDisplayState::idle;
    }
}

// Without a probe in the options, the system one is used. The refresh and poll callbacks both take
// the resetting path, and done runs right after the refresh, before the callback returns.
CalendarAuthorizationCenter::CalendarAuthorizationCenter(Options options)
    : m_probe(options.probe ? std::move(options.probe) : std::make_shared<SystemCalendarAuthorizationProbe>())
    , m_upkeep(options.retryDelay, pollInterval,
               {.refresh =
                    [this](const std::function<void()>& done) {
                        refreshResettingStore();
                        if (done)
                            done();
                    },
                .isGranted = [this] { return isGranted(m_status.value()); },
                .poll = [this] { refreshResettingStore(); }})
{
}

std::shared_ptr<CalendarAuthorizationCenter> CalendarAuthorizationCenter::make(Options options)
{
    // Both flags are copied out first because options is moved into the constructor below.
    const bool onActivation = options.refreshOnActivation;
    const bool onInit = options.refreshOnInit;
    std::shared_ptr<CalendarAuthorizationCenter> center(new CalendarAuthorizationCenter(std::move(options)));
    if (onActivation)
        center->m_upkeep.followActivation();
    if (onInit)
        center->refresh();
    return center;
}

bool CalendarAuthorizationCenter::isGranted(Status status)
{
    // Every status other than fullAccess counts as not granted, also for m_upkeep, which uses this
    // test.
    return status == Status::fullAccess;
}

void CalendarAuthorizationCenter::refresh()
{
    const Status current = m_probe->authorizationStatus();
    // An unchanged status is not assigned again, so m_status sees only real changes.
    if (current != m_status.value())
        m_status = current;
}

// Goes by the status held from the last read, not a fresh one; while that is notDetermined the
// store is left alone.
void CalendarAuthorizationCenter::resetIfKnown()
{
    if (m_status.value() != Status::notDetermined)
        m_probe->resetStore();
}

void CalendarAuthorizationCenter::refreshResettingStore()
{
    resetIfKnown();
    refresh();
}

void CalendarAuthorizationCenter::requestStatus(std::function<void(Status)> completion)
{
    auto self = shared_from_this();
    // The reply's flag is ignored and the status is read again instead. Capturing self keeps the
    // center alive until the answer arrives, and the rest runs on the main thread.
    m_probe->requestFullAccess([self, completion = std::move(completion)](bool) {
        performOnMain([self, completion] {
            // Resets unconditionally, unlike resetIfKnown, because the held status may still be
            // notDetermined here.
            self->m_probe->resetStore();
            self->refresh();
            completion(self->m_status.value());
        });
    });
}

void CalendarAuthorizationCenter::requestAccess(double timeout, std::function<void(Status)> completion)
{
    auto self = shared_from_this();
    // The first callback answers with a freshly read status and asks nothing; the second starts
    // the real request and passes its answer to finish.
    m_request.join<CalendarAuthorizationCenter>(
        timeout, std::move(completion), weak_from_this(),
        [](CalendarAuthorizationCenter& center, std::function<void(Status)> reply) {
            center.refresh();
            reply(center.m_status.value());
        },
        [self](std::function<void(Status)> finish) {
            self->requestStatus([self, finish](Status answer) { finish(answer); });
        });
}

void CalendarAuthorizationCenter::startPolling()
{
    m_upkeep.startPolling();
}

void CalendarAuthorizationCenter::stopPolling()
{
    m_upkeep.stopPolling();
}

bool CalendarAuthorizationCenter::isPolling() const
{
    return m_upkeep.isPolling();
}

// Has no effect here, so callers cannot count on anything opening.
void CalendarAuthorizationCenter::openSystemSettings() {}

} // namespace ravozozerir
