/*
 * Turns posture changes into audible cues. Once started, it follows two streams: entering the
 * slouching state gives a cue and may arm the repeat timer, while leaving that state or switching
 * the sound off cancels the timer. A repeat reads the setting, state and quiet time afresh before
 * it sounds. play() checks none of these, so it also works as a direct preview.
 */
#include "nudges/SlouchSound.h"

#include <utility>

#include "nudges/ChimeBuffer.h"
#include "nudges/TonePlayer.h"
#include "nudges/VoiceCoach.h"

namespace nulva {

SlouchSound::SlouchSound(const platform::Published<PostureState>& state, PostureSettings& settings,
                         MeetingMonitor& meeting, std::unique_ptr<TonePlayer> tone, VoiceSource voice)
    : m_state(state)
    , m_settings(settings)
    , m_meeting(meeting)
    , m_tone(std::move(tone))
    , m_voice(std::move(voice))
{
}

SlouchSound::~SlouchSound() = default;

void SlouchSound::start()
{
    // The subscriptions double as the started flag, so a second start cannot give two cues per
    // slouch.
    if (!m_cancellables.empty())
        return;
    // Only changes count: the state current at start is dropped.
    m_cancellables.push_back(m_state.publisher()
                                 .map([](PostureState state) { return state == PostureState::slouching; })
                                 .removeDuplicates()
                                 .dropFirst()
                                 .sink([this](bool slouching) {
                                     if (slouching)
                                         slouchingBegan();
                                     else
                                         m_repeatTimer.cancel();
                                 }));
    // Switching the sound on waits for the next slouch; switching it off ends the repeats.
    m_cancellables.push_back(m_settings.slouchSound.publisher().dropFirst().sink([this](bool on) {
        if (!on)
            m_repeatTimer.cancel();
    }));
}

void SlouchSound::stop()
{
    // Dropping the subscriptions also lets a later start() subscribe again.
    m_cancellables.clear();
    m_repeatTimer.cancel();
}

void SlouchSound::play()
{
    const auto volume = static_cast<float>(*m_settings.slouchSoundVolume);
    switch (*m_settings.slouchSoundChoice) {
    case SlouchSoundChoice::nulvaTone:
        if (auto chime = ChimeBuffer::shared())
            m_tone->play(std::move(chime), volume);
        break;
    case SlouchSoundChoice::voice:
        // Speech already under way wins: this cue is dropped, not queued.
        m_voice().speakIfIdle(voiceCueKey, volume);
        break;
    }
}

void SlouchSound::slouchingBegan()
{
    if (!*m_settings.slouchSound)
        return;
    // Quiet time skips this cue but not the repeats, which look again each minute.
    if (!m_meeting.reason->has_value())
        play();
    // The repeat choice is read only here, so changing it during a slouch takes effect at the next
    // one.
    if (*m_settings.slouchSoundRepeat == SlouchSoundRepeat::everyMinute)
        m_repeatTimer = platform::RunLoop::main().scheduleRepeating(repeatInterval, [this] { repeatTick(); });
}

void SlouchSound::repeatTick()
{
    if (*m_settings.slouchSound && *m_state == PostureState::slouching && !m_meeting.reason->has_value())
        play();
}

} // namespace nulva
