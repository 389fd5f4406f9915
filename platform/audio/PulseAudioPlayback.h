#pragma once

#include <memory>

#include "platform/audio/AudioPlayback.h"

namespace platform {

// Cues on the default sink of a PulseAudio server (PipeWire's pulse server too): each cue is a
// float playback stream on the program's one PulseAudio client (PulseAudioClient, taken with
// the first cue), the gain is the stream's volume, and destroying the cue disconnects its
// stream. What libpulse reports reaches the main run loop through post().
class PulseAudioClient;

class PulseAudioPlayback final : public AudioPlayback {
public:
    PulseAudioPlayback();
    ~PulseAudioPlayback() override;

    PulseAudioPlayback(const PulseAudioPlayback&) = delete;
    PulseAudioPlayback& operator=(const PulseAudioPlayback&) = delete;

    std::unique_ptr<AudioCue> play(Buffers buffers, float gain, AudioCueEvents events) override;

private:
    class Cue;

    std::shared_ptr<PulseAudioClient> m_client;
};

} // namespace platform
