#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/SpeechSynthesizer.h"

namespace platform {

// Records what it is asked to say; voices and the speaking flag are scripted.
class FakeSpeechSynthesizer final : public SpeechSynthesizer {
public:
    struct Spoken {
        SpeechUtterance utterance;
        // Whether it cut speech in progress.
        bool cut = false;
    };

    bool isSpeaking() const override { return m_speaking; }
    void speak(SpeechUtterance utterance) override;
    // Immediate stops end the speech; a word stop leaves it to finishSpeaking().
    void stopSpeaking(SpeechBoundary boundary) override;
    std::vector<SpeechVoice> speechVoices() override;
    std::optional<SpeechVoice> voiceForLanguage(const std::string& locale) override;

    // Script.
    void setVoices(std::vector<SpeechVoice> voices) { m_voices = std::move(voices); }
    void setLocaleVoice(const std::string& locale, std::optional<SpeechVoice> voice) { m_localeVoices[locale] = std::move(voice); }
    void setSpeaking(bool speaking) { m_speaking = speaking; }
    void finishSpeaking() { m_speaking = false; }

    // Observation.
    const std::vector<Spoken>& spoken() const { return m_spoken; }
    const std::vector<SpeechBoundary>& stops() const { return m_stops; }
    int voiceListReads() const { return m_voiceListReads; }
    int localeVoiceReads() const { return m_localeVoiceReads; }

private:
    bool m_speaking = false;
    std::vector<SpeechVoice> m_voices;
    std::map<std::string, std::optional<SpeechVoice>> m_localeVoices;
    std::vector<Spoken> m_spoken;
    std::vector<SpeechBoundary> m_stops;
    int m_voiceListReads = 0;
    int m_localeVoiceReads = 0;
};

} // namespace platform
