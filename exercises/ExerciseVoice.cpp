/*
 * Gates cues on one switch that both the setting's changes and toggle write; the last write wins,
 * and switching off also cuts the coach short.
 */
#include "exercises/ExerciseVoice.h"

#include "nudges/CueSpeaking.h"
#include "posture/PostureSettings.h"

namespace nulva {

ExerciseVoice::ExerciseVoice(PostureSettings& settings, CueSpeaking& coach)
    : m_isOn(settings.voiceGuidance.value())
    , m_coach(coach)
{
    // The initialiser has already taken the current value, so its replay is dropped;
    // removeDuplicates keeps an unchanged setting from undoing a toggle.
    settings.voiceGuidance.publisher()
        .removeDuplicates()
        .dropFirst()
        .sink(m_lifetime.whileAlive([this](bool on) { follow(on); }))
        .store(m_cancellables);
}

void ExerciseVoice::follow(bool on)
{
    m_isOn = on;
    if (!on)
        m_coach.stop(SpeechBoundary::immediate);
}

void ExerciseVoice::toggle()
{
    const bool wasOn = m_isOn.value();
    m_isOn = !wasOn;
    if (wasOn)
        m_coach.stop(SpeechBoundary::immediate);
}

void ExerciseVoice::speak(const std::string& key)
{
    if (m_isOn.value())
        m_coach.speak(key);
}

} // namespace nulva
