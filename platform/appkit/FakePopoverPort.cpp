/*
 * Moves a popover between shown and closed and tells observers only of a real change, with the
 * flag set before they are called.
 */
#include "platform/appkit/FakePopoverPort.h"

namespace platform {

void FakePopoverPort::performClose()
{
    // Counted even when already closed; close() then delivers nothing.
    ++closeRequests;
    close();
}

ObserverToken FakePopoverPort::addDidShowObserver(Handler handler)
{
    return m_shown.add(std::move(handler));
}

ObserverToken FakePopoverPort::addDidCloseObserver(Handler handler)
{
    return m_closed.add(std::move(handler));
}

ObserverToken FakePopoverPort::addFocusWaitEndedObserver(Handler handler)
{
    return m_focusWaitEnded.add(std::move(handler));
}

void FakePopoverPort::endFocusWait()
{
    // Does not look at shown, so a wait can end on a closed popover too.
    if (!focusOnItsWay)
        return;
    focusOnItsWay = false;
    m_focusWaitEnded.deliver();
}

void FakePopoverPort::show()
{
    if (shown)
        return;
    shown = true;
    m_shown.deliver();
}

void FakePopoverPort::close()
{
    if (!shown)
        return;
    shown = false;
    m_closed.deliver();
}

} // namespace platform
