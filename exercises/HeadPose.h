#pragma once

#include <optional>

namespace nulva {

// How the coach head stands: pitch, roll and yaw in degrees (pitch positive = head up),
// chin tuck and shoulder lift as fractions, and, when present, the phase in radians of a
// shoulder circle (the lift is then not used).
struct HeadPose {
    double pitch = 0;
    double roll = 0;
    double yaw = 0;
    double tuck = 0;
    double shoulderLift = 0;
    std::optional<double> shoulderRoll;

    static HeadPose zero() { return {}; }

    // Angles each strictly within tolerance degrees, fractions within 0.01, and the same
    // shoulder roll (both absent or equal).
    bool isClose(const HeadPose& other, double tolerance) const;

    bool operator==(const HeadPose&) const = default;
};

} // namespace nulva
