#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace platform {

// 32-bit float samples at a rate, one or more channels.
struct PcmFormat {
    double sampleRate = 44100.0;
    std::uint32_t channels = 2;

    bool operator==(const PcmFormat&) const = default;
};

// A run of audio frames, one sample array per channel (non-interleaved), silent when made.
// Its frame length is its capacity.
class PcmBuffer {
public:
    PcmBuffer(PcmFormat format, std::uint32_t frameLength);

    const PcmFormat& format() const { return m_format; }
    std::uint32_t frameLength() const { return m_frameLength; }
    // Seconds the buffer lasts at its rate.
    double duration() const;

    std::span<float> channel(std::uint32_t index);
    std::span<const float> channel(std::uint32_t index) const;

    // Frame by frame, channel after channel: what an output stream takes.
    std::vector<float> interleaved() const;

private:
    PcmFormat m_format;
    std::uint32_t m_frameLength;
    std::vector<std::vector<float>> m_channels;
};

} // namespace platform
