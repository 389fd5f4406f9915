#pragma once

#include "platform/appkit/HandlerList.h"
#include "platform/appkit/PopoverPort.h"

namespace platform {

// A popover the test shows and closes; records the closes asked of it.
class FakePopoverPort final : public PopoverPort {
public:
    bool isShown() const override { return shown; }
    PopoverBehavior behavior() const override { return currentBehavior; }
    bool awaitsFocus() const override { return shown && focusOnItsWay; }
    // Closes it, as the real one would.
    void performClose() override;
    ObserverToken addDidShowObserver(Handler handler) override;
    ObserverToken addDidCloseObserver(Handler handler) override;
    ObserverToken addFocusWaitEndedObserver(Handler handler) override;

    void show();
    void close();
    // The display gave the focus it was waiting for, or was given long enough.
    void endFocusWait();

    bool shown = false;
    PopoverBehavior currentBehavior = PopoverBehavior::transient;
    // The popover asked for the focus and the display has not given it yet.
    bool focusOnItsWay = false;
    int closeRequests = 0;

private:
    HandlerList<> m_shown;
    HandlerList<> m_closed;
    HandlerList<> m_focusWaitEnded;
};

} // namespace platform
