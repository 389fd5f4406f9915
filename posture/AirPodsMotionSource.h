#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Date.h"
#include "platform/foundation/Lifetime.h"
#include "platform/foundation/Log.h"
#include "platform/motion/HeadphoneMotionManager.h"
#include "posture/MotionSource.h"

namespace nulva {

// The motion source over the headphones' motion manager: turns each device-motion update
// into a MotionSample in degrees and reports connects and disconnects on the main thread.
class AirPodsMotionSource final : public MotionSource, private platform::HeadphoneMotionManagerDelegate {
public:
    explicit AirPodsMotionSource(std::shared_ptr<platform::HeadphoneMotionManager> manager);
    ~AirPodsMotionSource() override;

    AirPodsMotionSource(const AirPodsMotionSource&) = delete;
    AirPodsMotionSource& operator=(const AirPodsMotionSource&) = delete;

    const SampleHandler& onSample() const override { return m_onSample; }
    void setOnSample(SampleHandler handler) override { m_onSample = std::move(handler); }
    const ConnectionHandler& onConnectionChange() const override { return m_onConnectionChange; }
    void setOnConnectionChange(ConnectionHandler handler) override { m_onConnectionChange = std::move(handler); }

    MotionAuthorization authorization() const override { return m_authorization; }

    void start() override;
    void stop() override;
    void restart() override;
    MotionAuthorization refreshAuthorization() override;
    void setRelaxed(std::optional<double> stillTolerance) override { m_manager->setRelaxed(stillTolerance); }

    bool isRunning() const { return m_isRunning; }

private:
    // Called on the manager's thread.
    void headphoneMotionManagerDidConnect() override;
    void headphoneMotionManagerDidDisconnect() override;

    void startStream();
    void handleUpdate(const std::optional<platform::DeviceMotion>& motion, const std::optional<std::string>& error);
    void handleConnected();
    void handleDisconnected();

    SampleHandler m_onSample;
    ConnectionHandler m_onConnectionChange;
    std::shared_ptr<platform::HeadphoneMotionManager> m_manager;
    MotionAuthorization m_authorization;
    bool m_isRunning = false;
    platform::Date m_lastErrorLog = platform::Date::distantPast();
    platform::Date m_lastRefusalLog = platform::Date::distantPast();
    platform::Logger m_log;

    // Handlers and queued reports check this before touching the source. The delegate's reports
    // may come on the manager's threads: they read the constant watch, never the lifetime.
    platform::Lifetime m_lifetime;
    const platform::Lifetime::Watch m_watch;
};

} // namespace nulva
