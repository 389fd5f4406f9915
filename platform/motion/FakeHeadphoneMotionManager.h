#pragma once

#include <mutex>

#include "platform/motion/HeadphoneMotionManager.h"

namespace platform {

// A scripted headphone sensor for tests. The emit* calls play the platform's part on the
// main run loop; the report* calls play its connection thread and may come from any thread.
class FakeHeadphoneMotionManager final : public HeadphoneMotionManager {
public:
    explicit FakeHeadphoneMotionManager(int authorizationStatus = 3);

    int authorizationStatus() const override;
    void setDelegate(HeadphoneMotionManagerDelegate* delegate) override;
    void startConnectionStatusUpdates() override;
    void stopConnectionStatusUpdates() override;
    bool isDeviceMotionAvailable() const override;
    void startDeviceMotionUpdates(MotionHandler handler) override;
    void stopDeviceMotionUpdates() override;

    // Script.
    void setAuthorizationStatus(int raw) { m_status = raw; }
    void setDeviceMotionAvailable(bool available) { m_available = available; }
    // Delivered only while a stream runs; return whether a handler took it.
    bool emitMotion(const DeviceMotion& motion);
    bool emitError(const std::string& description);
    bool emitUpdate(const std::optional<DeviceMotion>& motion, const std::optional<std::string>& error);
    // Delivered only to a set delegate; return whether one took it.
    bool reportConnected();
    bool reportDisconnected();

    // Observation.
    HeadphoneMotionManagerDelegate* delegate() const;
    bool isStreaming() const { return static_cast<bool>(m_handler); }
    bool isReceivingConnectionUpdates() const { return m_connectionUpdates; }
    // The handler of the most recent start, kept after the stream stopped.
    MotionHandler lastHandler() const { return m_lastHandler; }
    int streamStarts() const { return m_streamStarts; }
    int streamStops() const { return m_streamStops; }
    int connectionUpdateStarts() const { return m_connectionStarts; }
    int connectionUpdateStops() const { return m_connectionStops; }
    int delegateAssignments() const;
    int authorizationReads() const { return m_authorizationReads; }

private:
    int m_status;
    bool m_available = true;
    bool m_connectionUpdates = false;
    MotionHandler m_handler;
    MotionHandler m_lastHandler;
    int m_streamStarts = 0;
    int m_streamStops = 0;
    int m_connectionStarts = 0;
    int m_connectionStops = 0;
    mutable int m_authorizationReads = 0;

    // Guards the delegate: reports may come from another thread.
    mutable std::mutex m_delegateMutex;
    HeadphoneMotionManagerDelegate* m_delegate = nullptr;
    int m_delegateAssignments = 0;
};

} // namespace platform
