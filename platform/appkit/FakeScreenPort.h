#pragma once

#include <optional>
#include <vector>

#include "platform/appkit/HandlerList.h"
#include "platform/appkit/ScreenPort.h"

namespace platform {

// Screens and a mouse set by the test.
class FakeScreenPort final : public ScreenPort {
public:
    std::vector<ScreenInfo> screens() const override { return list; }
    std::optional<ScreenInfo> mainScreen() const override;
    Point mouseLocation() const override { return mouse; }
    ObserverToken addScreensChangedObserver(std::function<void()> handler) override;

    // Calls the observers now, as the real port does a turn after a change.
    void emitScreensChanged() { m_changed.deliver(); }
    std::size_t screensChangedObservers() const { return m_changed.size(); }

    std::vector<ScreenInfo> list;
    // Index into list of the main screen; none when unset.
    std::optional<std::size_t> mainIndex;
    Point mouse;

private:
    HandlerList<> m_changed;
};

} // namespace platform
