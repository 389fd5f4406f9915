#pragma once

#include <cstdint>
#include <memory>

#include "platform/audio/AudioPlayback.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

namespace nulva {

// Plays a short sound on a cue of its own: a silent lead-in, then the sound; the cue is
// torn down once the output has played it all, or half a second after its nominal end when
// the output never says so. A new sound cuts the one still sounding. Main thread only.
class TonePlayer {
public:
    static constexpr double leadIn = 0.35;
    static constexpr double tail = 0.5;

    explicit TonePlayer(std::shared_ptr<platform::AudioPlayback> playback);
    ~TonePlayer();

    TonePlayer(const TonePlayer&) = delete;
    TonePlayer& operator=(const TonePlayer&) = delete;

    // volume 0...1 (anything else is clamped; not a number is silence).
    void play(std::shared_ptr<const platform::PcmBuffer> buffer, float volume);
    void stop();

    bool isSounding() const { return static_cast<bool>(m_engine); }

private:
    std::shared_ptr<platform::AudioPlayback> m_playback;
    std::unique_ptr<platform::AudioCue> m_engine;
    platform::TimerToken m_stopWork;
    platform::Logger m_log;
};

} // namespace nulva
