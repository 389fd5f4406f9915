#pragma once

#include <cstdint>
#include <optional>

#include "platform/motion/LocalMotionManager.h"

namespace platform {

// A built-in wearer for trying Nulva without a head tracker. It sends 25 samples a second;
// sample k belongs to k × 0.04 s after creation and its attitude is a pure function of k,
// so the timeline is the same whatever the loop's pace and a restart continues it.
//
// Script: 150 s upright (enough to learn a baseline), then a cycle of
//   60 s upright; a slow drift to about 8° down (30 s) held 30 s; about 28° down (5 s)
//   held 75 s; back up (3 s) and 60 s upright; 60 s looking around (yaw ±30°, small nods);
//   20 s with no samples (taken off); and again.
class DemoMotionManager final : public LocalMotionManager {
public:
    static constexpr double sampleInterval = 0.04;
    static constexpr double warmUp = 150.0;
    static constexpr double cycleLength = 343.0;

    DemoMotionManager();
    ~DemoMotionManager() override;

    struct Pose {
        double pitch;
        double roll;
        double yaw;
    };
    // The wearer's attitude at sample k (degrees), or nullopt while the headphones are off.
    static std::optional<Pose> poseAt(std::int64_t k);

private:
    void startInput() override;
    void stopInput() override;
    void catchUp();

    double m_createdUptime;
    std::int64_t m_nextSample = 0;
    TimerToken m_timer;
};

} // namespace platform
