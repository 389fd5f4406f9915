#include "platform/motion/LocalMotionManager.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace platform {

namespace {
constexpr double radiansPerDegree = std::numbers::pi / 180.0;
}

Attitude fromOpentrack(double yaw, double pitch, double roll)
{
    return Attitude{-pitch, -roll, -yaw};
}

LocalMotionManager::LocalMotionManager()
    : m_log("studio.quorvale.Nulva", "motion")
{
}

LocalMotionManager::~LocalMotionManager() = default;

void LocalMotionManager::setDelegate(HeadphoneMotionManagerDelegate* delegate)
{
    std::lock_guard lock(m_delegateMutex);
    m_delegate = delegate;
}

void LocalMotionManager::startConnectionStatusUpdates()
{
    if (m_inputRunning)
        return;
    m_inputRunning = true;
    startInput();
}

void LocalMotionManager::stopConnectionStatusUpdates()
{
    if (!m_inputRunning)
        return;
    m_inputRunning = false;
    stopInput();
    m_silenceTimer.cancel();
    m_connected = false;
}

void LocalMotionManager::startDeviceMotionUpdates(MotionHandler handler)
{
    m_handler = std::move(handler);
}

void LocalMotionManager::stopDeviceMotionUpdates()
{
    m_handler = nullptr;
}

void LocalMotionManager::deliverSample(double pitchDegrees, double rollDegrees, double yawDegrees, std::optional<double> timestamp)
{
    // One timer per silence, not one per sample: it looks again when it finds a newer sample.
    m_lastSampleUptime = RunLoop::main().uptime();
    if (!m_silenceTimer.isActive())
        watchSilence(disconnectAfter);
    setConnected(true);

    if (!m_handler)
        return;
    DeviceMotion motion;
    motion.pitch = pitchDegrees * radiansPerDegree;
    motion.roll = rollDegrees * radiansPerDegree;
    motion.yaw = yawDegrees * radiansPerDegree;
    motion.timestamp = timestamp.value_or(RunLoop::main().uptime());
    // Copy: the handler may stop or replace the stream while it runs.
    MotionHandler handler = m_handler;
    handler(motion, std::nullopt);
}

void LocalMotionManager::watchSilence(double seconds)
{
    m_silenceTimer = RunLoop::main().postAfter(seconds, m_lifetime.whileAlive([this] {
        m_silenceTimer = TimerToken();
        const double left = m_lastSampleUptime + disconnectAfter - RunLoop::main().uptime();
        if (left > 0) {
            watchSilence(left);
            return;
        }
        inputWentSilent();
        setConnected(false);
    }));
}

void LocalMotionManager::deliverError(const std::string& description)
{
    // On the next turn: an input fails as it starts, before the stream's handler is set.
    RunLoop::main().post(m_lifetime.whileAlive([this, description] {
        if (!m_handler)
            return;
        MotionHandler handler = m_handler;
        handler(std::nullopt, description);
    }));
}

void LocalMotionManager::setConnected(bool connected)
{
    if (m_connected == connected)
        return;
    m_connected = connected;
    std::lock_guard lock(m_delegateMutex);
    if (!m_delegate)
        return;
    if (connected)
        m_delegate->headphoneMotionManagerDidConnect();
    else
        m_delegate->headphoneMotionManagerDidDisconnect();
}

} // namespace platform
