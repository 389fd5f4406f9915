#include "platform/motion/LocalMotionManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

namespace platform {

namespace {
constexpr double radiansPerDegree = std::numbers::pi / 180.0;
constexpr double nowhere = std::numeric_limits<double>::quiet_NaN();
} // namespace

Attitude fromOpentrack(double yaw, double pitch, double roll)
{
    return Attitude{-pitch, -roll, -yaw};
}

LocalMotionManager::LocalMotionManager()
    : m_restPitch(nowhere)
    , m_restRoll(nowhere)
    , m_restYaw(nowhere)
    , m_log("studio.quorvale.Nulva", "motion")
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
    m_restPitch = m_restRoll = m_restYaw = nowhere;
}

void LocalMotionManager::startDeviceMotionUpdates(MotionHandler handler)
{
    replaceHandler(std::move(handler));
}

void LocalMotionManager::stopDeviceMotionUpdates()
{
    replaceHandler(nullptr);
}

void LocalMotionManager::replaceHandler(MotionHandler handler)
{
    // The handler may stop or replace the stream while it runs: the running one lives on until
    // it returns. Only the first replacement can be the running one.
    if (m_delivering && !m_retired)
        m_retired = std::move(m_handler);
    m_handler = std::move(handler);
}

void LocalMotionManager::setRelaxed(std::optional<double> stillTolerance)
{
    const bool relaxed = stillTolerance.has_value();
    const double tolerance = stillTolerance.value_or(m_stillTolerance);
    if (relaxed == m_relaxed && tolerance == m_stillTolerance)
        return;
    m_relaxed = relaxed;
    m_stillTolerance = tolerance;
    relaxedChanged();
}

double LocalMotionManager::readInterval(double batchInterval) const
{
    if (m_relaxed && m_lastSampleUptime - m_restSince >= stillAfter)
        return std::max(batchInterval, stillReadInterval);
    return batchInterval;
}

void LocalMotionManager::deliverSample(double pitchDegrees, double rollDegrees, double yawDegrees, double timestamp, Date received)
{
    // One timer per silence, not one per sample: it looks again when it finds a newer sample.
    m_lastSampleUptime = timestamp;
    if (!m_silenceTimer.isActive())
        watchSilence(disconnectAfter);
    setConnected(true);

    // Written so that the first sample after a loss (no place of rest) counts as a movement.
    if (!(std::abs(pitchDegrees - m_restPitch) < m_stillTolerance && std::abs(rollDegrees - m_restRoll) < m_stillTolerance
          && std::abs(yawDegrees - m_restYaw) < m_stillTolerance)) {
        m_restPitch = pitchDegrees;
        m_restRoll = rollDegrees;
        m_restYaw = yawDegrees;
        m_restSince = timestamp;
    }

    if (!m_handler)
        return;
    DeviceMotion motion;
    motion.pitch = pitchDegrees * radiansPerDegree;
    motion.roll = rollDegrees * radiansPerDegree;
    motion.yaw = yawDegrees * radiansPerDegree;
    motion.timestamp = timestamp;
    motion.received = received;
    m_delivering = true;
    m_handler(motion, std::nullopt);
    m_delivering = false;
    m_retired = nullptr;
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
    if (!connected)
        m_restPitch = m_restRoll = m_restYaw = nowhere;
    std::lock_guard lock(m_delegateMutex);
    if (!m_delegate)
        return;
    if (connected)
        m_delegate->headphoneMotionManagerDidConnect();
    else
        m_delegate->headphoneMotionManagerDidDisconnect();
}

} // namespace platform
