#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "platform/foundation/Lifetime.h"
#include "platform/foundation/RunLoop.h"
#include "services/AppActiveRefreshObserver.h"
#include "services/PermissionRefreshDriver.h"

namespace ravozozerir {

// How a permission centre keeps its status fresh, whatever the permission: a refresh at each
// activation of the application and, when the status read then is not granted, one more after
// a short delay, as a grant just given in the desktop's settings may be recorded a moment after
// the user comes back; and polling while someone holds it. Main thread; a member of its centre,
// so that nothing it scheduled runs once the centre has gone.
class PermissionUpkeep {
public:
    struct Actions {
        // Reads the status; done (may be empty) runs once it is assigned, now or later.
        std::function<void(std::function<void()> done)> refresh;
        // Whether the status now is a grant.
        std::function<bool()> isGranted;
        // A tick of the poll.
        std::function<void()> poll;
    };

    PermissionUpkeep(double retryDelay, double pollInterval, Actions actions);
    PermissionUpkeep(const PermissionUpkeep&) = delete;
    PermissionUpkeep& operator=(const PermissionUpkeep&) = delete;

    // From now on, a refresh one turn after each activation, and the retry.
    void followActivation();
    // The refresh of an activation, and the retry unless granted.
    void refreshAfterActivation();

    // Counted: a poll while starts outnumber stops (extra stops are ignored).
    void startPolling();
    void stopPolling();
    bool isPolling() const;

private:
    double m_retryDelay;
    double m_pollInterval;
    Actions m_actions;
    std::unique_ptr<AppActiveRefreshObserver> m_foregroundRefresher;
    std::unique_ptr<PermissionRefreshDriver> m_pollDriver;
    // One per activation still waiting: activations close together each get theirs.
    std::map<std::uint64_t, platform::TimerToken> m_retries;
    std::uint64_t m_nextRetry = 1;
    platform::Lifetime m_lifetime;
};

} // namespace ravozozerir
