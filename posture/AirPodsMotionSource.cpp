/*
 * Runs the headphone motion manager and passes its updates on as samples in degrees. Updates go
 * from startStream() through handleUpdate() to the sample handler, while connection reports are
 * posted to the main loop before they touch the source's state. start() and stop() bracket the
 * delegate, the connection updates and the stream. Callbacks are bound to m_watch, so those that
 * come after destruction do nothing.
 */
#include "posture/AirPodsMotionSource.h"

#include <cassert>
#include <cmath>
#include <numbers>

#include "platform/foundation/RunLoop.h"

namespace nulva {

namespace {

// Stream errors and refused samples are logged at most this often (wall clock).
constexpr double errorLogInterval = 10.0;

double degrees(double radians)
{
    return radians * 180.0 / std::numbers::pi;
}

bool isFinite(const MotionSample& sample)
{
    return std::isfinite(sample.attitude.pitch) && std::isfinite(sample.attitude.roll)
        && std::isfinite(sample.attitude.yaw) && std::isfinite(sample.uptime);
}

} // namespace

// The manager must not be null: its status is read here, which works because m_manager is declared
// before m_authorization.
AirPodsMotionSource::AirPodsMotionSource(std::shared_ptr<platform::HeadphoneMotionManager> manager)
    : m_manager(std::move(manager))
    , m_authorization(motionAuthorizationFromRawStatus(m_manager->authorizationStatus()))
    , m_log("studio.quorvale.Nulva", "motion")
    , m_watch(m_lifetime.watch())
{
}

AirPodsMotionSource::~AirPodsMotionSource()
{
    // After this no connection report can reach us; queued ones find the lifetime over.
    m_manager->setDelegate(nullptr);
    if (m_isRunning) {
        m_manager->stopDeviceMotionUpdates();
        m_manager->stopConnectionStatusUpdates();
    }
}

void AirPodsMotionSource::start()
{
    if (m_isRunning)
        return;
    m_isRunning = true;
    // The delegate is in place before connection updates start, so the first report finds it.
    m_manager->setDelegate(this);
    m_manager->startConnectionStatusUpdates();
    startStream();
    m_log.info(std::string("airpods source started, available=")
        + (m_manager->isDeviceMotionAvailable() ? "true" : "false"));
}

void AirPodsMotionSource::stop()
{
    if (!m_isRunning)
        return;
    // A connect posted before this still reaches the connection handler, but handleConnected()
    // then opens no stream.
    m_isRunning = false;
    m_manager->stopDeviceMotionUpdates();
    m_manager->stopConnectionStatusUpdates();
    m_manager->setDelegate(nullptr);
    m_log.info("airpods source stopped");
}

void AirPodsMotionSource::restart()
{
    if (!m_isRunning)
        return;
    m_log.info("airpods stream restarted");
    // The delegate and the connection updates stay as they are; just the stream is replaced.
    startStream();
}

MotionAuthorization AirPodsMotionSource::refreshAuthorization()
{
    m_authorization = motionAuthorizationFromRawStatus(m_manager->authorizationStatus());
    return m_authorization;
}

void AirPodsMotionSource::startStream()
{
    // Stopping first, even when nothing has been started yet, lets start(), restart() and a
    // reconnect share one path.
    m_manager->stopDeviceMotionUpdates();
    m_manager->startDeviceMotionUpdates(m_watch.whileAlive(
        [this](const std::optional<platform::DeviceMotion>& motion, const std::optional<std::string>& error) {
            handleUpdate(motion, error);
        }));
}

void AirPodsMotionSource::handleUpdate(const std::optional<platform::DeviceMotion>& motion,
    const std::optional<std::string>& error)
{
    assert(platform::RunLoop::main().isMainThread());

    // An error wins over a motion that comes with it. Errors at 0, 4 and 11 seconds are logged at
    // 0 and 11, but the authorization is read again after all three.
    if (error) {
        const platform::Date now = platform::RunLoop::main().now();
        if (now - m_lastErrorLog > errorLogInterval) {
            m_lastErrorLog = now;
            m_log.error("motion error: " + *error);
        }
        refreshAuthorization();
        return;
    }
    if (!motion)
        return;

    MotionSample sample;
    sample.attitude = HeadAttitude{degrees(motion->pitch), degrees(motion->roll), degrees(motion->yaw)};
    // A manager that reads in batches knows when each update came; it was received then.
    sample.date = motion->received ? *motion->received : platform::RunLoop::main().now();
    sample.uptime = motion->timestamp;

    // One NaN would poison the hub's smoothing and every later save of the day: refuse it here.
    if (!isFinite(sample)) {
        const platform::Date now = platform::RunLoop::main().now();
        // Timed apart from stream errors, so neither kind silences the other.
        if (now - m_lastRefusalLog > errorLogInterval) {
            m_lastRefusalLog = now;
            m_log.error("motion sample refused: not finite");
        }
        return;
    }

    // Read again with the samples until it is authorized, and before the handler runs, so the
    // handler sees the new status.
    if (m_authorization != MotionAuthorization::authorized)
        refreshAuthorization();
    if (m_onSample)
        m_onSample(sample);
}

void AirPodsMotionSource::headphoneMotionManagerDidConnect()
{
    // The calling thread does no more than post; the log, the stream and the handler are used on
    // the main loop.
    platform::RunLoop::main().post(m_watch.whileAlive([this] { handleConnected(); }));
}

void AirPodsMotionSource::headphoneMotionManagerDidDisconnect()
{
    platform::RunLoop::main().post(m_watch.whileAlive([this] { handleDisconnected(); }));
}

void AirPodsMotionSource::handleConnected()
{
    m_log.info("AirPods connected");
    // A fresh stream after every connect, unless stopped since the report was sent.
    if (m_isRunning)
        startStream();
    if (m_onConnectionChange)
        m_onConnectionChange(true);
}

void AirPodsMotionSource::handleDisconnected()
{
    // The stream is left as it is; the next connect replaces it if the source is still running.
    m_log.info("AirPods disconnected");
    if (m_onConnectionChange)
        m_onConnectionChange(false);
}

} // namespace nulva
