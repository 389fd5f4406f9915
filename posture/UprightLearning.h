#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/combine/Combine.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Lifetime.h"
#include "platform/foundation/Log.h"
#include "posture/UprightLearner.h"

namespace nulva {

class CalibrationStore;
class MotionHub;

// Learns the upright baseline from normal wear and keeps it up to date: fed once a second
// while tracking, it stores each new estimate as the current device's learned baseline.
// Starts afresh when the headphones come back, unless soon and to the same device.
// Main thread only.
class UprightLearning {
public:
    UprightLearning(MotionHub& hub, CalibrationStore& calibration);

    UprightLearning(const UprightLearning&) = delete;
    UprightLearning& operator=(const UprightLearning&) = delete;

    // One sample of the tracked head; yaw is not used.
    void ingest(double pitch, double roll, double yaw);

    // Towards the first estimate, in hundredths; 1 while an estimate exists.
    const platform::Published<double>& progress() const { return m_progress; }
    const UprightLearner& learner() const { return m_learner; }

private:
    void connected();
    void lost();
    void updateProgress();

    platform::Published<double> m_progress{0.0};
    CalibrationStore& m_calibration;
    UprightLearner m_learner;
    std::vector<platform::AnyCancellable> m_cancellables;
    MotionHub& m_hub;
    std::optional<platform::Date> m_lostAt;
    bool m_lostByRelease = false;
    bool m_lostBySilence = false;
    std::optional<std::string> m_lostDevice;
    platform::Logger m_log;

    platform::Lifetime m_lifetime;
};

} // namespace nulva
