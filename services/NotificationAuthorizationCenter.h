#pragma once

#include <functional>
#include <memory>

#include "platform/combine/Combine.h"
#include "platform/foundation/RunLoop.h"
#include "services/NotificationAuthorizationProbing.h"
#include "services/NotificationDisplayState.h"
#include "services/PermissionUpkeep.h"
#include "services/SharedAuthorizationRequest.h"

namespace platform {
class SystemSettingsOpener;
}

namespace ravozozerir {

// The application's view of whether it may post notifications: published, re-read at each
// activation and while polled, requested with a time-out. Main thread; asynchronous results
// arrive on the main run loop. Made shared: a running request keeps the centre alive,
// everything else holds it weakly.
class NotificationAuthorizationCenter : public std::enable_shared_from_this<NotificationAuthorizationCenter> {
public:
    using Status = platform::NotificationAuthorizationStatus;

    struct Options {
        // Null: the system probe over the desktop's notification service.
        std::shared_ptr<NotificationAuthorizationProbing> probe;
        // Null: platform::SystemSettingsOpener::shared() at the time of use.
        platform::SystemSettingsOpener* settings = nullptr;
        double retryDelay = 0.4;
        bool refreshOnActivation = true;
        bool refreshOnInit = true;
    };

    static constexpr double pollInterval = 2.0;

    static std::shared_ptr<NotificationAuthorizationCenter> make(Options options);
    NotificationAuthorizationCenter(const NotificationAuthorizationCenter&) = delete;
    NotificationAuthorizationCenter& operator=(const NotificationAuthorizationCenter&) = delete;

    // notDetermined until the first refresh; assigned only when it changes.
    const platform::Published<Status>& status() const { return m_status; }

    // Reads the platform's status; done (optional) runs after the assignment.
    void refresh(std::function<void()> done = {});
    // One shared platform request, raced against timeout seconds on the run loop: the request's
    // status, or on time-out the freshly read one. The request runs on after a time-out.
    void requestAuthorization(unsigned options, double timeout, std::function<void(Status)> completion);
    // A request of its own (no sharing, no time-out), then a refresh.
    void request(unsigned options, std::function<void(bool)> completion);
    void requestStatus(unsigned options, std::function<void(Status)> completion);

    void startPolling();
    void stopPolling();
    bool isPolling() const;

    // Opens the desktop's own notification settings, where it has a page for them.
    void openSystemSettings();
    bool canOpenSystemSettings() const;

    // authorized and provisional only.
    static bool isGranted(Status status);

private:
    explicit NotificationAuthorizationCenter(Options options);
    void start(bool refreshOnActivation, bool refreshOnInit);
    void assign(Status status);

    platform::Published<Status> m_status{Status::notDetermined};
    std::shared_ptr<NotificationAuthorizationProbing> m_probe;
    platform::SystemSettingsOpener& settingsOpener() const;

    platform::SystemSettingsOpener* m_settings;
    SharedAuthorizationRequest<Status> m_request;
    PermissionUpkeep m_upkeep;
};

} // namespace ravozozerir
