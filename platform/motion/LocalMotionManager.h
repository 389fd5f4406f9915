#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/Lifetime.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/motion/HeadphoneMotionManager.h"

namespace platform {

// What the local head-motion backends share: no permission to ask (always authorized),
// connection judged from the samples themselves, and a stream that only gates delivery.
// Subclasses feed accepted samples, in degrees with Nulva's signs, on the main run loop.
class LocalMotionManager : public HeadphoneMotionManager {
public:
    // After this long without an accepted sample the headphones count as gone. Longer
    // than the hub's own silence rule, so a loss is seen as silence first.
    static constexpr double disconnectAfter = 5.0;

    LocalMotionManager();
    ~LocalMotionManager() override;

    int authorizationStatus() const override { return 3; }
    void setDelegate(HeadphoneMotionManagerDelegate* delegate) override;
    void startConnectionStatusUpdates() override;
    void stopConnectionStatusUpdates() override;
    bool isDeviceMotionAvailable() const override { return true; }
    void startDeviceMotionUpdates(MotionHandler handler) override;
    void stopDeviceMotionUpdates() override;

    bool isConnected() const { return m_connected; }

protected:
    // The input runs between these two (the source's start and stop).
    virtual void startInput() = 0;
    virtual void stopInput() = 0;
    // No accepted sample for disconnectAfter: called just before the loss is reported.
    virtual void inputWentSilent() {}

    // Main thread only.
    // timestamp: uptime at receipt; by default now.
    void deliverSample(double pitchDegrees, double rollDegrees, double yawDegrees, std::optional<double> timestamp = std::nullopt);
    void deliverError(const std::string& description);

    const Lifetime& lifetime() const { return m_lifetime; }
    const Logger& log() const { return m_log; }

private:
    void setConnected(bool connected);
    void watchSilence(double seconds);

    mutable std::mutex m_delegateMutex;
    HeadphoneMotionManagerDelegate* m_delegate = nullptr;
    MotionHandler m_handler;
    bool m_inputRunning = false;
    bool m_connected = false;
    TimerToken m_silenceTimer;
    double m_lastSampleUptime = 0;
    Logger m_log;
    Lifetime m_lifetime;
};

// Converts opentrack's signs (pitch positive down, yaw right, roll left) to Nulva's
// (pitch falls as the head drops, yaw positive left, roll positive to the right shoulder).
struct Attitude {
    double pitch;
    double roll;
    double yaw;
};
Attitude fromOpentrack(double yaw, double pitch, double roll);

} // namespace platform
