#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/PcmBuffer.h"

namespace platform {

// One sound being played: it lasts until it is destroyed, which silences it at once and
// drops whatever it would still report. Main thread only.
class AudioCue {
public:
    virtual ~AudioCue() = default;

    // Frames already handed to the output: they will be heard whatever happens next.
    virtual std::uint64_t committedFrames() const = 0;
    // Ends the sound at frame (or at the committed frames, when those are past it).
    virtual void endAt(std::uint64_t frame) = 0;
};

// What a cue reports, on the main run loop, at most once: it played to its end, or it
// failed (no server, no output, the server went away) with the reason.
struct AudioCueEvents {
    std::function<void()> finished;
    std::function<void(const std::string& reason)> failed;
};

// Plays generated sound on the system's default output, each cue on its own stream.
class AudioPlayback {
public:
    using Buffers = std::vector<std::shared_ptr<const PcmBuffer>>;

    virtual ~AudioPlayback() = default;

    // Plays the buffers one after another (all in the first one's format) at a linear gain,
    // clamped to 0...1. Failures arrive through events, never from the call itself.
    [[nodiscard]] virtual std::unique_ptr<AudioCue> play(Buffers buffers, float gain, AudioCueEvents events) = 0;
};

// A gain that is safe to hand to an output: within 0...1, and 0 for what is not a number.
float clampedGain(float gain);

} // namespace platform
