#pragma once

#include "platform/appkit/HandlerList.h"
#include "platform/appkit/PopoverPort.h"

namespace platform {

// A popover the test shows and closes; records the closes asked of it.
class FakePopoverPort final : public PopoverPort {
public:
    bool isShown() const override { return shown; }
    PopoverBehavior behavior() const override { return currentBehavior; }
    // Closes it, as the real one would.
    void performClose() override;
    ObserverToken addDidShowObserver(Handler handler) override;
    ObserverToken addDidCloseObserver(Handler handler) override;

    void show();
    void close();

    bool shown = false;
    PopoverBehavior currentBehavior = PopoverBehavior::transient;
    int closeRequests = 0;

private:
    HandlerList<> m_shown;
    HandlerList<> m_closed;
};

} // namespace platform
