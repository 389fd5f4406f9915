#pragma once

namespace nulva {

// The colour of the glow behind the head, after the posture state.
enum class HeadTint {
    upright,
    drifting,
    slouching,
    idle,
};

} // namespace nulva
