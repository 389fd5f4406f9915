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
    : m_meanPitch(nowhere)
    , m_meanRoll(nowhere)
    , m_meanYaw(nowhere)
    , m_restPitch(nowhere)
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
    forgetRest();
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

    followRest(pitchDegrees, rollDegrees, yawDegrees, timestamp);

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

namespace {

// From one angle to another the short way round, so that a yaw about +-180 degrees is near.
double turn(double from, double to)
{
    return std::remainder(to - from, 360.0);
}

} // namespace

void LocalMotionManager::followRest(double pitch, double roll, double yaw, double timestamp)
{
    if (std::isnan(m_meanPitch)) {
        m_meanPitch = pitch;
        m_meanRoll = roll;
        m_meanYaw = yaw;
    } else {
        // Weighted by the time since the last sample, so the mean answers alike at any rate.
        const double weight = 1 - std::exp(-std::max(timestamp - m_meanUptime, 0.0) / restMeanTime);
        m_meanPitch += weight * turn(m_meanPitch, pitch);
        m_meanRoll += weight * turn(m_meanRoll, roll);
        m_meanYaw += weight * turn(m_meanYaw, yaw);
    }
    m_meanUptime = timestamp;
    // Written so that the first sample after a loss (no place of rest) counts as a movement.
    if (!(std::abs(turn(m_restPitch, m_meanPitch)) < m_stillTolerance
          && std::abs(turn(m_restRoll, m_meanRoll)) < m_stillTolerance
          && std::abs(turn(m_restYaw, m_meanYaw)) < m_stillTolerance)) {
        m_restPitch = m_meanPitch;
        m_restRoll = m_meanRoll;
        m_restYaw = m_meanYaw;
        m_restSamples = 1;
        m_restSince = timestamp;
        return;
    }
    m_restSamples += 1;
    m_restPitch += turn(m_restPitch, pitch) / m_restSamples;
    m_restRoll += turn(m_restRoll, roll) / m_restSamples;
    m_restYaw += turn(m_restYaw, yaw) / m_restSamples;
}

void LocalMotionManager::forgetRest()
{
    m_meanPitch = m_meanRoll = m_meanYaw = nowhere;
    m_restPitch = m_restRoll = m_restYaw = nowhere;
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
        forgetRest();
    std::lock_guard lock(m_delegateMutex);
    if (!m_delegate)
        return;
    if (connected)
        m_delegate->headphoneMotionManagerDidConnect();
    else
        m_delegate->headphoneMotionManagerDidDisconnect();
}

} // namespace platform
