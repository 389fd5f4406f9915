#pragma once

#include <cstdint>
#include <memory>

#include "platform/audio/PcmBuffer.h"

namespace nulva {

// The slouch chime: two notes, 659.25 Hz then 880 Hz from 0.16 s, each with a soft second
// harmonic, a 12 ms attack and an exponential decay; 0.6 s of 44.1 kHz stereo, computed in
// double precision and stored as float, both channels alike.
struct ChimeBuffer {
    static constexpr double sampleRate = 44100.0;
    static constexpr std::uint32_t frames = 26460;

    // Synthesises it afresh.
    static std::shared_ptr<const platform::PcmBuffer> make();
    // Made on first use and kept for the life of the process; never written again.
    static std::shared_ptr<const platform::PcmBuffer> shared();
};

} // namespace nulva
