/*
 * Ties the learner to the hub's connection state and to the calibration store. ingest() feeds
 * samples in and passes each changed estimate on to the store. A loss records its time, cause and
 * device, and the next connection weighs these to choose between resuming and starting afresh.
 * Manual calibration and forgetting arrive through subscriptions.
 */
#include "posture/UprightLearning.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/foundation/RunLoop.h"
#include "posture/CalibrationStore.h"
#include "posture/MotionHub.h"

namespace nulva {

namespace {

constexpr double resumeAfterRelease = 1800;
constexpr double resumeAfterSilence = 90;

} // namespace

UprightLearning::UprightLearning(MotionHub& hub, CalibrationStore& calibration)
    : m_calibration(calibration)
    , m_hub(hub)
    , m_log("studio.quorvale.Nulva", "posture")
{
    // Synchronous: the hub's loss flags are valid only inside this delivery.
    m_hub.isConnected().publisher().removeDuplicates().dropFirst().sink(m_lifetime.whileAlive([this](const bool& isConnected) {
        if (isConnected)
            connected();
        else
            lost();
    })).store(m_cancellables);
    m_calibration.manualCalibration().sink(m_lifetime.whileAlive([this](const HeadAttitude& attitude) {
        m_learner.adoptManualCalibration({attitude.pitch, attitude.roll});
        updateProgress();
    })).store(m_cancellables);
    m_calibration.forgotten().sink(m_lifetime.whileAlive([this](const platform::Unit&) {
        m_learner.forget();
        updateProgress();
    })).store(m_cancellables);

    // Seeds the learner from the stored baseline. With no loss recorded, this takes the
    // startAfresh() branch.
    connected();
}

void UprightLearning::ingest(double pitch, double roll, double /*yaw*/)
{
    if (m_learner.add(pitch, roll)) {
        const UprightLearner::Estimate& estimate = *m_learner.estimate();
        m_calibration.learn(estimate.pitch, estimate.roll);
        m_log.info("upright learned");
    }
    updateProgress();
}

void UprightLearning::lost()
{
    // The cause and device are copied now because connected() needs them later, when the hub's
    // flags no longer hold and the current device may differ.
    m_lostAt = platform::RunLoop::main().now();
    m_lostByRelease = m_hub.lastLossWasRelease();
    m_lostBySilence = m_hub.lastLossWasSilence();
    m_lostDevice = m_calibration.device();
}

void UprightLearning::connected()
{
    std::optional<UprightLearner::Estimate> seed;
    const auto& baseline = m_calibration.baseline().value();
    if (baseline)
        seed = UprightLearner::Estimate{baseline->pitch, baseline->roll};
    // A baseline counts as manual when it is neither learned nor borrowed.
    const bool manual = baseline && !m_calibration.isLearned().value() && !m_calibration.isBorrowed().value();

    // Without a recorded loss the infinite time fails both limits below.
    const double elapsed = m_lostAt ? platform::RunLoop::main().now() - *m_lostAt
                                    : std::numeric_limits<double>::infinity();
    // The limit depends on the cause: 100 seconds after a release still resumes, 100 seconds after
    // silence does not.
    const bool soonEnough = (m_lostByRelease && elapsed < resumeAfterRelease)
        || (m_lostBySilence && elapsed < resumeAfterSilence);
    if (soonEnough && m_lostDevice == m_calibration.device())
        m_learner.resume(seed, manual);
    else
        m_learner.startAfresh(seed, manual);
    updateProgress();
}

void UprightLearning::updateProgress()
{
    double value = 100;
    // 50 of 120 samples give 41.67, published as 0.42. The cap matters after a resume without a
    // seed, when the window can hold more than 120 samples.
    if (!m_learner.estimate())
        value = std::min(double(m_learner.sampleCount()) / double(UprightLearner::firstEstimateSamples), 1.0) * 100;
    const double progress = std::round(value) / 100;
    // Assigning only on a change spares subscribers a repeated value.
    if (progress != m_progress.value())
        m_progress = progress;
}

} // namespace nulva
