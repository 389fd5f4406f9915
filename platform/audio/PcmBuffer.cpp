/*
 * Stores samples as one zero-filled array per channel, all of the same length, and weaves them
 * into a single run on request.
 */
#include "platform/audio/PcmBuffer.h"

namespace platform {

PcmBuffer::PcmBuffer(PcmFormat format, std::uint32_t frameLength)
    : m_format(format)
    , m_frameLength(frameLength)
    , m_channels(format.channels, std::vector<float>(frameLength, 0.0f))
{
}

double PcmBuffer::duration() const
{
    // 22050 frames at 44100 Hz give 0.5; a rate of zero gives 0 instead of a division by zero.
    return m_format.sampleRate > 0 ? m_frameLength / m_format.sampleRate : 0.0;
}

std::span<float> PcmBuffer::channel(std::uint32_t index)
{
    return m_channels.at(index);
}

std::span<const float> PcmBuffer::channel(std::uint32_t index) const
{
    return m_channels.at(index);
}

std::vector<float> PcmBuffer::interleaved() const
{
    std::vector<float> frames(static_cast<std::size_t>(m_frameLength) * m_format.channels);
    for (std::uint32_t c = 0; c < m_format.channels; ++c) {
        const std::vector<float>& samples = m_channels[c];
        // With two channels, frame 3 of channel 1 lands at 3 * 2 + 1 = 7.
        for (std::uint32_t i = 0; i < m_frameLength; ++i)
            frames[static_cast<std::size_t>(i) * m_format.channels + c] = samples[i];
    }
    return frames;
}

} // namespace platform
