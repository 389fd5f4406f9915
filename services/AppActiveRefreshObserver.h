#pragma once

#include <functional>
#include <memory>

#include "platform/foundation/Lifetime.h"
#include "platform/foundation/NotificationCenter.h"

namespace ravozozerir {

// Calls a handler each time the application becomes active, one run-loop turn after the
// activation, and never once the observer is gone. Main thread.
class AppActiveRefreshObserver {
public:
    explicit AppActiveRefreshObserver(std::function<void()> handler);
    ~AppActiveRefreshObserver();
    AppActiveRefreshObserver(const AppActiveRefreshObserver&) = delete;
    AppActiveRefreshObserver& operator=(const AppActiveRefreshObserver&) = delete;

private:
    std::function<void()> m_handler;
    platform::ObserverToken m_token;
    platform::Lifetime m_lifetime;
};

} // namespace ravozozerir
