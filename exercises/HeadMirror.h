#pragma once

#include <memory>
#include <vector>

#include "exercises/HeadPose.h"
#include "exercises/YawCentering.h"
#include "platform/combine/Combine.h"
#include "platform/foundation/Hold.h"
#include "platform/foundation/Lifetime.h"
#include "posture/MotionSample.h"

namespace nulva {

class CalibrationStore;
class MotionHub;

// The user's own head as a calm, clamped pose relative to the calibrated upright: at most
// one publication per 0.05 s of sample time and none for changes under 0.2 degrees, with the
// heading slowly re-centred. Main thread only.
class HeadMirror {
public:
    static constexpr double publishInterval = 0.05;
    static constexpr double changeThreshold = 0.2;

    HeadMirror(CalibrationStore& calibration, MotionHub& hub);
    ~HeadMirror();
    HeadMirror(const HeadMirror&) = delete;
    HeadMirror& operator=(const HeadMirror&) = delete;

    const platform::Published<HeadPose>& pose() const { return m_pose; }
    platform::Published<HeadPose>& pose() { return m_pose; }

    // Maps one sample; called for every sample of the hub.
    void ingest(const MotionSample& sample);

    // A view that shows the pose live says so while it shows (as often as it is shown), so
    // that the hub reads every sample at once and not a still head's stretched reads.
    void viewShown();
    void viewHidden();

    const YawCentering& centering() const { return m_centering; }
    double lastPublish() const { return m_lastPublish; }

private:
    platform::Published<HeadPose> m_pose;
    CalibrationStore& m_calibration;
    MotionHub& m_hub;
    // One per showing view; a mirror that goes keeps no reads prompt.
    std::vector<platform::Hold> m_viewers;
    YawCentering m_centering;
    std::vector<platform::AnyCancellable> m_cancellables;
    double m_lastPublish = 0;
    platform::Lifetime m_lifetime;
};

} // namespace nulva
