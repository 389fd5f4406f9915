#pragma once

#include <memory>

#include "platform/audio/AudioPlayback.h"

namespace platform {

// Cues on the default sink of a PulseAudio server (PipeWire's pulse server too): each cue
// connects its own context and float playback stream, the gain is the stream's volume, and
// destroying the cue disconnects both. libpulse runs on one thread of its own, started with
// the first cue; what it reports reaches the main run loop through post().
class PulseAudioPlayback final : public AudioPlayback {
public:
    PulseAudioPlayback();
    ~PulseAudioPlayback() override;

    PulseAudioPlayback(const PulseAudioPlayback&) = delete;
    PulseAudioPlayback& operator=(const PulseAudioPlayback&) = delete;

    std::unique_ptr<AudioCue> play(Buffers buffers, float gain, AudioCueEvents events) override;

private:
    class Loop;
    class Cue;

    std::shared_ptr<Loop> m_loop;
};

} // namespace platform
