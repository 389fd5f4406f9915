#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/Date.h"

namespace platform {

// One device-motion update of the headphones.
struct DeviceMotion {
    double pitch = 0; // radians
    double roll = 0;  // radians
    double yaw = 0;   // radians
    double timestamp = 0; // seconds on the monotonic clock (uptime)
    // Wall clock when the update reached the program, for a manager that reads updates later
    // than they arrive; absent: the moment it is handed over.
    std::optional<Date> received = std::nullopt;
};

// Connection reports of a HeadphoneMotionManager. They may arrive on any thread.
class HeadphoneMotionManagerDelegate {
public:
    virtual ~HeadphoneMotionManagerDelegate() = default;
    virtual void headphoneMotionManagerDidConnect() = 0;
    virtual void headphoneMotionManagerDidDisconnect() = 0;
};

// The head-tracking sensor of a pair of headphones.
class HeadphoneMotionManager {
public:
    // Called on the main run loop with either a motion value or an error text (or, rarely, neither).
    using MotionHandler = std::function<void(const std::optional<DeviceMotion>& motion,
        const std::optional<std::string>& error)>;

    virtual ~HeadphoneMotionManager() = default;

    // Raw permission status: 0 not determined, 1 restricted, 2 denied, 3 authorized.
    virtual int authorizationStatus() const = 0;

    // The delegate is not owned. Once setDelegate returns, no report reaches the previous
    // delegate any more, so its owner may go away.
    virtual void setDelegate(HeadphoneMotionManagerDelegate* delegate) = 0;

    virtual void startConnectionStatusUpdates() = 0;
    virtual void stopConnectionStatusUpdates() = 0;

    virtual bool isDeviceMotionAvailable() const = 0;
    // Replaces any running stream. The handler may stop or restart the stream while it runs.
    virtual void startDeviceMotionUpdates(MotionHandler handler) = 0;
    virtual void stopDeviceMotionUpdates() = 0;

    // Relaxed (a tolerance given): every reader of the stream can take a still head's updates
    // late (up to a quarter of a second, each with its own times), a head counting as still
    // while every angle stays within stillTolerance degrees, so a manager that reads in batches
    // may read less often meanwhile. Not relaxed (the default): it reads at its usual pace,
    // from now on.
    virtual void setRelaxed(std::optional<double> stillTolerance) { (void)stillTolerance; }
};

} // namespace platform
