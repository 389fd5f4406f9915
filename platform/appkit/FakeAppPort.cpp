/*
 * Turns the calls a test makes into application events and records the requests made of the port.
 * The active flag changes before delivery, so a handler that asks isActive() sees the new value.
 */
#include "platform/appkit/FakeAppPort.h"

namespace platform {

ObserverToken FakeAppPort::addDidBecomeActiveObserver(Handler handler)
{
    return m_becameActive.add(std::move(handler));
}

ObserverToken FakeAppPort::addDidResignActiveObserver(Handler handler)
{
    return m_resigned.add(std::move(handler));
}

ObserverToken FakeAppPort::addApplicationActivatedObserver(ActivationHandler handler)
{
    return m_activated.add(std::move(handler));
}

void FakeAppPort::activateIgnoringOtherApps()
{
    ++activations;
}

void FakeAppPort::terminate()
{
    ++terminations;
    // Without a callback the request is only counted and the process goes on.
    if (onTerminate)
        onTerminate();
}

void FakeAppPort::setActivationPolicy(ActivationPolicy policy)
{
    m_policy = policy;
    policyChanges.push_back(policy);
}

void FakeAppPort::becomeActive()
{
    m_active = true;
    m_becameActive.deliver();
}

void FakeAppPort::resignActive()
{
    m_active = false;
    m_resigned.deliver();
}

void FakeAppPort::activateApplication(std::optional<int> processIdentifier)
{
    // Leaves m_active alone, even when given this application's own pid.
    m_activated.deliver(processIdentifier);
}

} // namespace platform
