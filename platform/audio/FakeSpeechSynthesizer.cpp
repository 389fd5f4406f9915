/*
 * Logs utterances and stop requests in order while a single flag stands for speech in progress,
 * and answers voice queries from scripted values, counting each query.
 */
#include "platform/audio/FakeSpeechSynthesizer.h"

namespace platform {

void FakeSpeechSynthesizer::speak(SpeechUtterance utterance)
{
    // The flag is read before it is set, so a second speak() without an end between is marked as a
    // cut.
    m_spoken.push_back(Spoken{std::move(utterance), m_speaking});
    m_speaking = true;
}

void FakeSpeechSynthesizer::stopSpeaking(SpeechBoundary boundary)
{
    m_stops.push_back(boundary);
    if (boundary == SpeechBoundary::immediate)
        m_speaking = false;
}

std::vector<SpeechVoice> FakeSpeechSynthesizer::speechVoices()
{
    ++m_voiceListReads;
    return m_voices;
}

std::optional<SpeechVoice> FakeSpeechSynthesizer::voiceForLanguage(const std::string& locale)
{
    ++m_localeVoiceReads;
    auto it = m_localeVoices.find(locale);
    return it == m_localeVoices.end() ? std::nullopt : it->second;
}

} // namespace platform
