#pragma once

#include <algorithm>
#include <cmath>

#include "exercises/ExerciseSession.h"
#include "posture/HeadAttitude.h"

namespace nulva::test {

inline constexpr double sampleInterval = 0.04; // 25 Hz
inline constexpr double turnRate = 60;         // degrees a second

// A person doing the routine: looks at the step and the side shown and, after a moment to
// react, turns the head there at about 60 degrees a second; rests upright otherwise.
class Wearer {
    using Phase = ExerciseSession::Phase;

public:
    enum class Head {
        following, // does what is shown
        still,     // never moves
        restless,  // never keeps still
    };

    Head head = Head::following;
    // Share of the target angle the wearer goes to.
    double reach = 1;
    double reaction = 0.3;
    HeadAttitude attitude;

    // The head one sample interval later.
    const HeadAttitude& step(const ExerciseSession& session, double now)
    {
        const Phase phase = session.phase().value();
        if (phase != m_phase || session.stepIndex().value() != m_step) {
            m_phase = phase;
            m_step = session.stepIndex().value();
            m_changedAt = now;
        }
        if (head == Head::restless) {
            attitude.pitch += m_sweep * turnRate / 2 * sampleInterval;
            if (std::fabs(attitude.pitch) >= 20)
                m_sweep = -m_sweep;
            return attitude;
        }
        if (head == Head::following && now - m_changedAt >= reaction)
            m_want = wanted(session);
        const double most = turnRate * sampleInterval;
        auto toward = [most](double& value, double target) {
            value += std::clamp(target - value, -most, most);
        };
        toward(attitude.pitch, m_want.pitch);
        toward(attitude.roll, m_want.roll);
        toward(attitude.yaw, m_want.yaw);
        return attitude;
    }

private:
    HeadAttitude wanted(const ExerciseSession& session) const
    {
        const Phase phase = session.phase().value();
        if (phase != Phase::moving && phase != Phase::holding)
            return {};
        const auto pose = session.currentStep().target.pose(session.side().value());
        if (!pose)
            return {};
        return {pose->pitch * reach, pose->roll * reach, pose->yaw * reach};
    }

    Phase m_phase = Phase::centering;
    int m_step = -1;
    double m_changedAt = 0;
    double m_sweep = 1;
    HeadAttitude m_want;
};

} // namespace nulva::test
