/*
 * Keeps the process-wide screen port in an atomic pointer and answers with a screenless one while
 * none is installed.
 */
#include "platform/appkit/ScreenPort.h"

#include <atomic>

namespace platform {

namespace {

class NoScreens final : public ScreenPort {
public:
    std::vector<ScreenInfo> screens() const override { return {}; }
    std::optional<ScreenInfo> mainScreen() const override { return std::nullopt; }
    Point mouseLocation() const override { return {}; }
    ObserverToken addScreensChangedObserver(std::function<void()>) override { return {}; }
};

std::atomic<ScreenPort*> g_installedScreens{nullptr};

} // namespace

ScreenPort& ScreenPort::shared()
{
    if (ScreenPort* port = g_installedScreens.load())
        return *port;
    // Never deleted, so the reference stays valid even during static destruction.
    static auto* none = new NoScreens;
    return *none;
}

// Returns the previous port so that a caller can put it back.
ScreenPort* ScreenPort::setShared(ScreenPort* port)
{
    return g_installedScreens.exchange(port);
}

} // namespace platform
