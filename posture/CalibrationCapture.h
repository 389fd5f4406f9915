#pragma once

#include <optional>
#include <variant>
#include <vector>

#include "posture/HeadAttitude.h"

namespace nulva {

// Judges a manual calibration one timed attitude at a time: the mean pitch and roll over a
// still stretch of about 1.5 s is the upright baseline. Times are sample uptimes (seconds).
class CalibrationCapture {
public:
    struct Progress {
        double value = 0; // 0 ... 1
        bool operator==(const Progress&) const = default;
    };
    struct Done {
        double pitch = 0;
        double roll = 0;
        bool operator==(const Done&) const = default;
    };
    enum class Failure {
        moving,
        lookingDown,
    };
    using Result = std::variant<Progress, Done, Failure>;

    struct TimedAttitude {
        double time = 0;
        HeadAttitude attitude;
    };

    Result add(double time, const HeadAttitude& attitude);

    // The still window, oldest first.
    const std::vector<TimedAttitude>& samples() const { return m_samples; }
    std::optional<double> startedAt() const { return m_startedAt; }

private:
    std::vector<TimedAttitude> m_samples;
    std::optional<double> m_startedAt;
};

} // namespace nulva
