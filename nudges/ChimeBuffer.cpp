/*
 * Computes the samples of the slouch chime by adding two decaying notes, and keeps one shared copy
 * for its callers.
 */
#include "nudges/ChimeBuffer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nulva {

namespace {

// One note at t seconds after it began.
double note(double omega, double t)
{
    // The ramp from 0 avoids a click at the start: 6 ms in, the factor is 0.5.
    const double attack = std::min(t / 0.012, 1.0);
    return (std::sin(omega * t) + 0.18 * std::sin(2 * omega * t)) * attack * std::exp(-7 * t) * 0.32;
}

} // namespace

std::shared_ptr<const platform::PcmBuffer> ChimeBuffer::make()
{
    constexpr double low = 2 * std::numbers::pi * 659.25;
    constexpr double high = 2 * std::numbers::pi * 880;
    auto buffer = std::make_shared<platform::PcmBuffer>(platform::PcmFormat{sampleRate, 2}, frames);
    auto left = buffer->channel(0);
    auto right = buffer->channel(1);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double t = i / sampleRate;
        double sample = 0;
        // From 0.16 to 0.32 s both notes sound and are added; each stays within 0.32 * 1.18 =
        // 0.378, so the sum cannot leave the range -1 to 1.
        if (t < 0.32)
            sample += note(low, t);
        if (t >= 0.16 && t < 0.58)
            sample += note(high, t - 0.16);
        left[i] = static_cast<float>(sample);
        right[i] = static_cast<float>(sample);
    }
    return buffer;
}

std::shared_ptr<const platform::PcmBuffer> ChimeBuffer::shared()
{
    static const std::shared_ptr<const platform::PcmBuffer> chime = make();
    return chime;
}

} // namespace nulva
