/*
 * Turns the hub's samples into a display pose: pitch and roll against the stored baseline, yaw
 * against a centre of its own. The result must pass a time gate and then a change gate to be
 * published. Connection values reset the centre, and each shown view keeps a hold on the hub.
 */
#include "exercises/HeadMirror.h"

#include <algorithm>
#include <cmath>

#include "posture/CalibrationStore.h"
#include "posture/MotionHub.h"

namespace nulva {

HeadMirror::HeadMirror(CalibrationStore& calibration, MotionHub& hub)
    : m_calibration(calibration)
    , m_hub(hub)
{
    hub.samples().sink(m_lifetime.whileAlive([this](const MotionSample& sample) { ingest(sample); })).store(m_cancellables);
    // Every connection value, the one replayed at once included, starts the heading afresh.
    hub.isConnected()
        .publisher()
        .removeDuplicates()
        .sink(m_lifetime.whileAlive([this](bool) { m_centering = YawCentering(); }))
        .store(m_cancellables);
}

HeadMirror::~HeadMirror() = default;

void HeadMirror::viewShown()
{
    m_viewers.push_back(m_hub.liveViewer());
}

void HeadMirror::viewHidden()
{
    if (!m_viewers.empty())
        m_viewers.pop_back();
}

void HeadMirror::ingest(const MotionSample& sample)
{
    const HeadAttitude& attitude = sample.attitude;
    // A non-finite reading would stick in the centre for good; it is not a head position.
    if (!std::isfinite(attitude.pitch) || !std::isfinite(attitude.roll) || !std::isfinite(attitude.yaw)
        || !std::isfinite(sample.uptime))
        return;
    const auto& baseline = m_calibration.baseline().value();
    // Comes before both gates, so the centre also takes in the finite samples that are not
    // published.
    const double relativeYaw = m_centering.update(attitude.yaw, sample.uptime);
    // Without a baseline pitch stays 0 and roll is the raw reading, clamped.
    double pitch = 0;
    double roll = std::clamp(attitude.roll, -40.0, 40.0);
    if (baseline) {
        pitch = std::clamp(attitude.pitch - baseline->pitch, -50.0, 25.0);
        roll = std::clamp(attitude.roll - baseline->roll, -40.0, 40.0);
    }
    if (sample.uptime - m_lastPublish < publishInterval)
        return;
    const double yaw = std::clamp(relativeYaw, -70.0, 70.0);
    const HeadPose& current = m_pose.value();
    // A pose written through the mutable accessor with a tuck, lift or shoulder circle is replaced
    // even when the angles match.
    const bool plain = std::fabs(current.tuck) < 0.01 && std::fabs(current.shoulderLift) < 0.01 && !current.shoulderRoll;
    if (plain && std::fabs(pitch - current.pitch) < changeThreshold && std::fabs(roll - current.roll) < changeThreshold
        && std::fabs(yaw - current.yaw) < changeThreshold)
        return;
    // Moves only on publication, so after a still spell the next real change goes out at once.
    m_lastPublish = sample.uptime;
    m_pose = HeadPose{pitch, roll, yaw, 0, 0, std::nullopt};
}

} // namespace nulva
