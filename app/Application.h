#pragma once

#include <functional>
#include <memory>

#include "app/LifecycleHost.h"
#include "platform/foundation/Lifetime.h"

namespace nulva {

class AppDelegate;

// The running application's life cycle, driving its delegate: launch (will-finish at once,
// did-finish on the first run-loop turn), reopen, and the ordinary quit path that every
// Quit, SIGTERM and SIGINT takes. Main thread only.
class Application final : public LifecycleHost {
public:
    // exit ends the run loop with the given status.
    explicit Application(std::function<void(int)> exit);
    ~Application() override;

    void setDelegate(AppDelegate* delegate) { m_delegate = delegate; }

    // launched runs on the turn after did-finish.
    void finishLaunching(std::function<void()> launched = {});
    // Asks the delegate; terminates now, or when it replies. A request while one waits for
    // its reply, or after the decision, is absorbed.
    void terminate();
    void replyToApplicationShouldTerminate(bool shouldTerminate) override;
    void reopen(bool hasVisibleWindows = false);

    bool isWaitingForReply() const { return m_phase == Phase::waitingForReply; }
    bool hasTerminated() const { return m_phase == Phase::terminated; }

private:
    enum class Phase {
        running,
        waitingForReply,
        terminated,
    };

    void finishTerminating();

    std::function<void(int)> m_exit;
    AppDelegate* m_delegate = nullptr;
    Phase m_phase = Phase::running;
    platform::Lifetime m_lifetime;
};

} // namespace nulva
