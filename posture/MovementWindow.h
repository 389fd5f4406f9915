#pragma once

#include <vector>

namespace nulva {

// The last minute of head pitch and yaw (one pair a second), and whether the head has been moving.
struct MovementWindow {
    static constexpr std::size_t capacity = 60;

    // Degrees, oldest first.
    std::vector<double> pitches;
    // Degrees within -180 ... 180, matching pitches.
    std::vector<double> yaws;

    void append(double pitch, double yaw);
    bool isMoving() const;
    // The yaws made continuous across the ±180° seam.
    std::vector<double> unwrappedYaws() const;

    bool operator==(const MovementWindow&) const = default;
};

} // namespace nulva
