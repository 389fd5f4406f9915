#pragma once

#include <functional>
#include <memory>

#include "platform/combine/Combine.h"
#include "platform/foundation/RunLoop.h"
#include "services/CalendarAuthorizationProbing.h"
#include "services/CalendarDisplayState.h"
#include "services/PermissionUpkeep.h"
#include "services/SharedAuthorizationRequest.h"

namespace ravozozerir {

// Calendar access, published and re-read like notification permission; once the status is
// known, the probe's store is reset before most re-reads. Main thread; made shared.
class CalendarAuthorizationCenter : public std::enable_shared_from_this<CalendarAuthorizationCenter> {
public:
    using Status = CalendarAuthorizationStatus;

    struct Options {
        // Null: the system probe.
        std::shared_ptr<CalendarAuthorizationProbing> probe;
        double retryDelay = 0.4;
        bool refreshOnActivation = true;
        bool refreshOnInit = true;
    };

    static constexpr double pollInterval = 2.0;

    // With refreshOnInit the status is read before make returns.
    static std::shared_ptr<CalendarAuthorizationCenter> make(Options options);
    CalendarAuthorizationCenter(const CalendarAuthorizationCenter&) = delete;
    CalendarAuthorizationCenter& operator=(const CalendarAuthorizationCenter&) = delete;

    const platform::Published<Status>& status() const { return m_status; }

    void refresh();
    void refreshResettingStore();
    // One shared request raced against timeout seconds; on time-out, a refresh without a reset.
    void requestAccess(double timeout, std::function<void(Status)> completion);
    // A request of its own, then always a store reset and a refresh.
    void requestStatus(std::function<void(Status)> completion);

    void startPolling();
    void stopPolling();
    bool isPolling() const;

    // Nothing: no desktop has a calendar privacy page (and Linux has no calendar permission).
    void openSystemSettings();

    // fullAccess only.
    static bool isGranted(Status status);

private:
    explicit CalendarAuthorizationCenter(Options options);
    void resetIfKnown();

    platform::Published<Status> m_status{Status::notDetermined};
    std::shared_ptr<CalendarAuthorizationProbing> m_probe;
    SharedAuthorizationRequest<Status> m_request;
    // Every read of it resets the store first once the status is known, polls too.
    PermissionUpkeep m_upkeep;
};

} // namespace ravozozerir
