#include "posture/Calibrator.h"

#include <utility>

#include "posture/CalibrationStore.h"
#include "posture/MotionHub.h"
#include "posture/TelemetrySink.h"

namespace nulva {

namespace {

constexpr double connectionCheckDelay = 2.0;
constexpr double idleAfterSuccess = 2.5;
constexpr double idleAfterFailure = 4.0;

} // namespace

Calibrator::Calibrator(MotionHub& hub, CalibrationStore& store, TelemetrySink* telemetry)
    : m_hub(hub)
    , m_store(store)
    , m_telemetry(telemetry)
{
}

Calibrator::~Calibrator()
{
    m_lifetime.end();
    // Give the stream back if a capture is still running; nobody is told any more.
    m_feed.reset();
    m_streamHold.release();
}

void Calibrator::start()
{
    cancel();
    // A return to idle left over from the previous attempt must not interrupt this one.
    m_reset.cancel();

    if (m_hub.authorization().value() != MotionAuthorization::authorized) {
        finish(CalibrationStatus::failed(CalibrationStatus::Failure::noAirPods));
        return;
    }

    m_streamHold = m_hub.hold();
    m_capture = CalibrationCapture();
    m_status = CalibrationStatus::capturing(0);

    m_feed = m_hub.samples().sink(m_lifetime.whileAlive([this](const MotionSample& sample) { handle(sample); }));
    // Owned by this capture: a cancel or a new start drops it, so an old check can never
    // fail a fresh capture whose stream is still starting.
    m_connectionCheck = platform::RunLoop::main().postAfter(connectionCheckDelay, m_lifetime.whileAlive([this] {
        if (m_status.value().isCapturing() && !m_hub.isConnected().value())
            finish(CalibrationStatus::failed(CalibrationStatus::Failure::noAirPods));
    }));
}

void Calibrator::cancel()
{
    if (!m_feed)
        return;
    m_connectionCheck.cancel();
    m_feed.reset();
    m_capture.reset();
    m_streamHold.release();
    if (m_status.value().isCapturing())
        m_status = CalibrationStatus::idle();
}

void Calibrator::handle(const MotionSample& sample)
{
    if (!m_capture)
        return;
    const CalibrationCapture::Result result = m_capture->add(sample.uptime, sample.attitude);

    if (const auto* progress = std::get_if<CalibrationCapture::Progress>(&result)) {
        m_status = CalibrationStatus::capturing(progress->value);
        return;
    }
    if (const auto* done = std::get_if<CalibrationCapture::Done>(&result)) {
        m_store.save(HeadAttitude{done->pitch, done->roll, 0});
        if (m_telemetry)
            m_telemetry->track("calibrate", {});
        finish(CalibrationStatus::succeeded());
        return;
    }
    switch (std::get<CalibrationCapture::Failure>(result)) {
    case CalibrationCapture::Failure::moving:
        finish(CalibrationStatus::failed(CalibrationStatus::Failure::moving));
        break;
    case CalibrationCapture::Failure::lookingDown:
        finish(CalibrationStatus::failed(CalibrationStatus::Failure::lookingDown));
        break;
    }
}

void Calibrator::finish(CalibrationStatus status)
{
    cancel();
    const double delay = status.kind() == CalibrationStatus::Case::succeeded ? idleAfterSuccess : idleAfterFailure;
    m_status = status;
    m_reset = platform::RunLoop::main().postAfter(delay, m_lifetime.whileAlive([this] { m_status = CalibrationStatus::idle(); }));
}

} // namespace nulva
