#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "nudges/SlouchSoundPlaying.h"
#include "platform/combine/Combine.h"
#include "platform/foundation/RunLoop.h"
#include "posture/MeetingMonitor.h"
#include "posture/PostureSettings.h"
#include "posture/PostureState.h"

namespace nulva {

class TonePlayer;
class VoiceCoach;

// The audible slouch cue: a chime or a spoken line when a slouch begins, and optionally once
// a minute while it lasts; never during quiet time. Main thread only.
class SlouchSound final : public SlouchSoundPlaying {
public:
    static constexpr double repeatInterval = 60.0;
    static constexpr const char* voiceCueKey = "sound.voice.cue";

    // The voice coach is asked for at the moment a spoken cue is given.
    using VoiceSource = std::function<VoiceCoach&()>;

    // state: the posture engine's published state.
    SlouchSound(const platform::Published<PostureState>& state, PostureSettings& settings, MeetingMonitor& meeting,
                std::unique_ptr<TonePlayer> tone, VoiceSource voice);
    ~SlouchSound() override;

    SlouchSound(const SlouchSound&) = delete;
    SlouchSound& operator=(const SlouchSound&) = delete;

    // Watches the state and the on/off setting; a second call does nothing.
    void start() override;
    void stop() override;
    void play() override;

    bool isStarted() const { return !m_cancellables.empty(); }
    bool isRepeating() const { return m_repeatTimer.isActive(); }

private:
    void slouchingBegan();
    void repeatTick();

    const platform::Published<PostureState>& m_state;
    PostureSettings& m_settings;
    MeetingMonitor& m_meeting;
    std::vector<platform::AnyCancellable> m_cancellables;
    platform::TimerToken m_repeatTimer;
    std::unique_ptr<TonePlayer> m_tone;
    VoiceSource m_voice;
};

} // namespace nulva
