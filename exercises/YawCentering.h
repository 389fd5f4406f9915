#pragma once

#include <optional>

namespace nulva {

// The slowly moving straight-ahead heading: it follows the head's yaw with a 20-s lag along
// the shorter arc, so a lasting turn of the body fades out while quick head turns show.
struct YawCentering {
    static constexpr double timeConstant = 20;

    // Degrees in (−180, 180] once wrapped; absent in the empty state.
    std::optional<double> center;
    // Uptime of the last sample, seconds.
    std::optional<double> lastTime;

    // Takes a yaw (degrees) at a time (seconds); returns it relative to the centre, in
    // [−180, 180]. The first one after the empty state defines the centre and gives 0.
    double update(double yaw, double time);
};

} // namespace nulva
