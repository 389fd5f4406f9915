#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "nudges/CueSpeaking.h"
#include "platform/audio/SpeechSynthesizer.h"

namespace nulva {

// The program's one speaking voice: turns a string key into speech in the interface
// language, with a voice chosen for that language. A key without a translation is never
// read out. Main thread only.
class VoiceCoach final : public CueSpeaking {
public:
    static constexpr float rateFactor = 0.92f;
    static constexpr float cueVolume = 0.9f;

    using SynthesizerFactory = std::function<std::shared_ptr<platform::SpeechSynthesizer>()>;

    explicit VoiceCoach(std::shared_ptr<platform::SpeechSynthesizer> synthesizer);

    // The program's one voice, made on first use with the synthesizer the program configured.
    static VoiceCoach& shared();
    // Whether it exists yet (asking makes nothing).
    static bool hasShared();
    // Before the first use of shared().
    static void setSharedSynthesizerFactory(SynthesizerFactory factory);
    // Ends the program's voice, and with it the synthesizer's worker, at the very end while the
    // run loop still runs.
    static void releaseShared();

    void speak(const std::string& key) override;
    // Says nothing, and keeps nothing for later, while speech is in progress.
    void speakIfIdle(const std::string& key, float volume);
    void stop(SpeechBoundary boundary) override;

    // The voice for the interface language in force: the first chosen for that language is
    // kept for the life of the coach. None lets the engine use its default voice.
    std::optional<platform::SpeechVoice> voice();
    // "de" → "de-DE"; anything unknown speaks American English.
    static std::string speechLocale(const std::string& code);

    platform::SpeechSynthesizer& synthesizer() { return *m_synthesizer; }

private:
    std::optional<std::string> text(const std::string& key) const;

    std::shared_ptr<platform::SpeechSynthesizer> m_synthesizer;
    std::map<std::string, platform::SpeechVoice> m_voiceCache;
};

} // namespace nulva
