/*
 * Keeps the process-wide application port in one atomic pointer and falls back to a built-in port
 * while none is installed. shared() reads the pointer on each call, so a port swapped in by
 * setShared() is seen from the next call on, while references handed out earlier still name the
 * old one.
 */
#include "platform/appkit/AppPort.h"

#include <atomic>
#include <cstdlib>

#include <unistd.h>

namespace platform {

namespace {

// Without a toolkit there is no activity to report; a termination request ends the
// process through exit, so atexit work still runs.
class InertAppPort final : public AppPort {
public:
    bool isActive() const override { return false; }
    ObserverToken addDidBecomeActiveObserver(Handler) override { return {}; }
    ObserverToken addDidResignActiveObserver(Handler) override { return {}; }
    ObserverToken addApplicationActivatedObserver(ActivationHandler) override { return {}; }
    int processIdentifier() const override { return static_cast<int>(::getpid()); }
    bool hasModalWindow() const override { return false; }
    void activateIgnoringOtherApps() override {}
    void terminate() override { std::exit(EXIT_SUCCESS); }
    ActivationPolicy activationPolicy() const override { return m_policy; }
    void setActivationPolicy(ActivationPolicy policy) override { m_policy = policy; }
    void requestUserAttention() override {}
    std::shared_ptr<WindowPort> keyWindow() override { return nullptr; }
    std::shared_ptr<WindowPort> mainWindow() override { return nullptr; }

private:
    ActivationPolicy m_policy = ActivationPolicy::regular;
};

std::atomic<AppPort*> g_installedPort{nullptr};

} // namespace

AppPort& AppPort::shared()
{
    if (AppPort* port = g_installedPort.load())
        return *port;
    // Made on the first call that finds no port and never deleted, so the reference stays valid
    // through static destruction.
    static auto* inert = new InertAppPort;
    return *inert;
}

AppPort* AppPort::setShared(AppPort* port)
{
    // Returns the previous port, null if none, so that a caller can put it back; passing null
    // brings the inert port back.
    return g_installedPort.exchange(port);
}

} // namespace platform
