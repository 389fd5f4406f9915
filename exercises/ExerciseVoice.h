#pragma once

#include <string>
#include <vector>

#include "platform/combine/Combine.h"
#include "platform/foundation/Lifetime.h"

namespace nulva {

class CueSpeaking;
class PostureSettings;

// Whether a session speaks its cues: starts from the voice-guidance setting and follows it;
// toggle mutes or unmutes this session alone. Main thread only.
class ExerciseVoice {
public:
    ExerciseVoice(PostureSettings& settings, CueSpeaking& coach);

    ExerciseVoice(const ExerciseVoice&) = delete;
    ExerciseVoice& operator=(const ExerciseVoice&) = delete;

    const platform::Published<bool>& isOn() const { return m_isOn; }
    CueSpeaking& coach() { return m_coach; }

    // Flips isOn; turning it off cuts the speech in progress. The setting is left alone.
    void toggle();
    // Speaks key while on.
    void speak(const std::string& key);

private:
    void follow(bool on);

    platform::Published<bool> m_isOn;
    CueSpeaking& m_coach;
    std::vector<platform::AnyCancellable> m_cancellables;
    platform::Lifetime m_lifetime;
};

} // namespace nulva
