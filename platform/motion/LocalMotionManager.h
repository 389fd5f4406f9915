#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/Date.h"
#include "platform/foundation/Lifetime.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/motion/HeadphoneMotionManager.h"

namespace platform {

// What the local head-motion backends share: no permission to ask (always authorized),
// connection judged from the samples themselves, and a stream that only gates delivery.
// Subclasses feed accepted samples, in degrees with Nulva's signs, on the main run loop.
//
// A backend that reads in batches asks readInterval() how long to wait for the next read: its
// own batch interval, or stillReadInterval while the stream is relaxed and the head has held
// still for stillAfter. The head holds still while a short running mean of each angle (an
// exponential mean over restMeanTime of sample time) stays within the tolerance that relaxed it
// of the rest place: the mean of every sample since the head came to rest. A tracker's noise, a
// few tenths of a degree from one sample to the next, moves neither mean by much, so it keeps
// the slow pace; a turn of a degree takes the short mean past half a degree within some 50 ms of
// sample time, where the rest begins again. The first read that finds the head moved brings the
// batch interval back, so a movement is seen at most stillReadInterval after it began; every
// sample keeps its own times.
class LocalMotionManager : public HeadphoneMotionManager {
public:
    // After this long without an accepted sample the headphones count as gone. Longer
    // than the hub's own silence rule, so a loss is seen as silence first.
    static constexpr double disconnectAfter = 5.0;
    // Seconds of sample time.
    static constexpr double stillAfter = 1.0;
    static constexpr double stillReadInterval = 0.25;
    // Seconds of sample time: the rest rule's running mean forgets a sample at this pace.
    static constexpr double restMeanTime = 0.05;

    LocalMotionManager();
    ~LocalMotionManager() override;

    int authorizationStatus() const override { return 3; }
    void setDelegate(HeadphoneMotionManagerDelegate* delegate) override;
    void startConnectionStatusUpdates() override;
    void stopConnectionStatusUpdates() override;
    bool isDeviceMotionAvailable() const override { return true; }
    void startDeviceMotionUpdates(MotionHandler handler) override;
    void stopDeviceMotionUpdates() override;
    void setRelaxed(std::optional<double> stillTolerance) override;

    bool isConnected() const { return m_connected; }
    bool isRelaxed() const { return m_relaxed; }

protected:
    // The input runs between these two (the source's start and stop).
    virtual void startInput() = 0;
    virtual void stopInput() = 0;
    // No accepted sample for disconnectAfter: called just before the loss is reported.
    virtual void inputWentSilent() {}
    // After setRelaxed changed the value: a backend reading at a stretched pace takes up its
    // usual one now.
    virtual void relaxedChanged() {}

    // batchInterval, or stillReadInterval (when longer) while relaxed and the head holds still.
    double readInterval(double batchInterval) const;

    // Main thread only. timestamp: uptime at receipt; received: the wall clock then. No clock
    // is read here: a batch reads the clocks once for all its samples.
    void deliverSample(double pitchDegrees, double rollDegrees, double yawDegrees, double timestamp, Date received);
    void deliverError(const std::string& description);

    const Lifetime& lifetime() const { return m_lifetime; }
    const Logger& log() const { return m_log; }

private:
    void setConnected(bool connected);
    void watchSilence(double seconds);
    void replaceHandler(MotionHandler handler);
    // Moves the running mean on to a new sample and breaks the rest when it left the place.
    void followRest(double pitch, double roll, double yaw, double timestamp);
    void forgetRest();

    mutable std::mutex m_delegateMutex;
    HeadphoneMotionManagerDelegate* m_delegate = nullptr;
    MotionHandler m_handler;
    // The handler that a running delivery replaced: kept until that delivery returns.
    MotionHandler m_retired;
    bool m_delivering = false;
    bool m_inputRunning = false;
    bool m_connected = false;
    bool m_relaxed = false;
    // Degrees, as the last relaxation gave it; until then no head counts as still.
    double m_stillTolerance = 0;
    TimerToken m_silenceTimer;
    double m_lastSampleUptime = 0;
    // The short running mean of the angles and the time of its last sample; the mean of the
    // samples since the head came to rest, their count and the time of the first.
    double m_meanPitch;
    double m_meanRoll;
    double m_meanYaw;
    double m_meanUptime = 0;
    double m_restPitch;
    double m_restRoll;
    double m_restYaw;
    double m_restSamples = 0;
    double m_restSince = 0;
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
