#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/AudioPlayback.h"

namespace platform {

// Records each cue for tests; a start failure can be scripted, and a cue's end or failure is
// reported when the test says so, on the main run loop like the real output.
class FakeAudioPlayback final : public AudioPlayback {
public:
    struct Cue {
        Buffers buffers;
        PcmFormat format;
        float gain = 0;
        bool destroyed = false;
        std::optional<std::uint64_t> endFrame;
        // What committedFrames() answers; the test moves it.
        std::uint64_t committed = 0;
        AudioCueEvents events;
        bool reported = false;

        // One channel of every buffer, in order.
        std::vector<float> samples(std::uint32_t channel = 0) const;
        std::uint64_t frames() const;
    };

    std::unique_ptr<AudioCue> play(Buffers buffers, float gain, AudioCueEvents events) override;

    // The next play() reports this failure on the following turn of the run loop.
    void failNextStart(std::string reason) { m_nextFailure = std::move(reason); }
    // Reports the cue's end or failure on the next turn; nothing once it is destroyed.
    void finish(std::size_t index);
    void fail(std::size_t index, std::string reason);

    const std::vector<std::shared_ptr<Cue>>& cues() const { return m_cues; }
    const Cue& last() const { return *m_cues.back(); }
    // Cues made and not destroyed yet.
    std::size_t sounding() const;

private:
    void report(const std::shared_ptr<Cue>& cue, std::optional<std::string> failure);

    std::vector<std::shared_ptr<Cue>> m_cues;
    std::optional<std::string> m_nextFailure;
};

} // namespace platform
