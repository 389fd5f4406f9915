#pragma once

namespace nulva {

// Head attitude in degrees, as the headphones report it (no sign change, no offset).
struct HeadAttitude {
    double pitch = 0;
    double roll = 0;
    double yaw = 0;

    bool operator==(const HeadAttitude&) const = default;
};

} // namespace nulva
