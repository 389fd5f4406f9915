/*
 * Bounds a linear gain for playback: 1.5 becomes 1.
 */
#include "platform/audio/AudioPlayback.h"

#include <algorithm>
#include <cmath>

namespace platform {

float clampedGain(float gain)
{
    // Clamping alone would let NaN through.
    if (std::isnan(gain))
        return 0.0f;
    return std::clamp(gain, 0.0f, 1.0f);
}

} // namespace platform
