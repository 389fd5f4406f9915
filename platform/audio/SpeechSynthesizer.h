#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class SpeechVoiceQuality {
    standard,
    enhanced,
    premium,
};

// An installed voice. language is its language identifier ("en-us", "de").
struct SpeechVoice {
    std::string identifier;
    std::string name;
    std::string language;
    SpeechVoiceQuality quality = SpeechVoiceQuality::standard;

    bool operator==(const SpeechVoice&) const = default;
};

// Where speech in progress may be cut.
enum class SpeechBoundary {
    immediate,
    word,
};

// Plain text, spoken as it stands.
struct SpeechUtterance {
    std::string text;
    // None: the engine's default voice.
    std::optional<SpeechVoice> voice;
    // Of the engine's default rate.
    float rateFactor = 1.0f;
    float pitchMultiplier = 1.0f;
    // Linear, 0...1.
    float volume = 1.0f;
};

// A text-to-speech engine with its own output. Main thread only; it speaks asynchronously.
class SpeechSynthesizer {
public:
    virtual ~SpeechSynthesizer() = default;

    // From the call until the speech has been heard to its end or was stopped.
    virtual bool isSpeaking() const = 0;
    // Speaks the utterance; speech still in progress is cut off.
    virtual void speak(SpeechUtterance utterance) = 0;
    virtual void stopSpeaking(SpeechBoundary boundary) = 0;

    // The installed voices, in the engine's order.
    virtual std::vector<SpeechVoice> speechVoices() = 0;
    // The engine's voice for a locale ("en-US"), if it has one.
    virtual std::optional<SpeechVoice> voiceForLanguage(const std::string& locale) = 0;
};

} // namespace platform
