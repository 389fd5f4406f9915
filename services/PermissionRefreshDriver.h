#pragma once

#include <functional>
#include <memory>

#include "platform/foundation/Hold.h"
#include "platform/foundation/Lifetime.h"
#include "platform/foundation/RunLoop.h"
#include "services/AppActiveRefreshObserver.h"

namespace ravozozerir {

// Polls while at least one client holds it: a refresh at the first acquire, then one every
// interval, and one at each activation of the application. Main thread.
class PermissionRefreshDriver {
public:
    PermissionRefreshDriver(double interval, std::function<void()> onRefresh);
    ~PermissionRefreshDriver();
    PermissionRefreshDriver(const PermissionRefreshDriver&) = delete;
    PermissionRefreshDriver& operator=(const PermissionRefreshDriver&) = delete;

    void acquire();
    // Unbalanced releases leave the count at 0.
    void release();
    // acquire now, release when the token ends (nothing once the driver is gone).
    [[nodiscard]] platform::Hold hold();
    bool isActive() const { return m_acquisitions > 0; }
    int acquisitions() const { return m_acquisitions; }

private:
    double m_interval;
    std::function<void()> m_onRefresh;
    platform::TimerToken m_timer;
    int m_acquisitions = 0;
    std::unique_ptr<AppActiveRefreshObserver> m_foregroundRefresher;
    platform::Lifetime m_lifetime;
};

} // namespace ravozozerir
