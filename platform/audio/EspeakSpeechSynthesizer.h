#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/audio/AudioPlayback.h"
#include "platform/audio/SpeechSynthesizer.h"
#include "platform/foundation/Lifetime.h"
#include "platform/foundation/Log.h"

namespace platform {

struct SynthesizedSpeech;

// Speech from espeak-ng, heard through an audio playback. The engine is used on one serial
// queue of the worker pool, from the first use on: it synthesises each utterance to memory and
// posts the samples and word positions to the main loop, which plays them as one cue at the
// utterance's volume. Speaking lasts from speak() until that cue has played out, failed or was
// stopped; a word-boundary stop ends the cue where the next word would begin.
class EspeakSpeechSynthesizer final : public SpeechSynthesizer {
public:
    explicit EspeakSpeechSynthesizer(std::shared_ptr<AudioPlayback> playback);
    // Silences the speech; a synthesis under way is not heard.
    ~EspeakSpeechSynthesizer() override;

    EspeakSpeechSynthesizer(const EspeakSpeechSynthesizer&) = delete;
    EspeakSpeechSynthesizer& operator=(const EspeakSpeechSynthesizer&) = delete;

    bool isSpeaking() const override { return m_speaking; }
    void speak(SpeechUtterance utterance) override;
    void stopSpeaking(SpeechBoundary boundary) override;
    // Waits for the queue's first look at the engine (a few milliseconds, once).
    std::vector<SpeechVoice> speechVoices() override;
    std::optional<SpeechVoice> voiceForLanguage(const std::string& locale) override;

private:
    void synthesized(std::uint64_t generation, const std::optional<SynthesizedSpeech>& speech);
    void ended(std::uint64_t generation);

    std::shared_ptr<AudioPlayback> m_playback;
    Logger m_log;
    // The newest utterance, for the queue: only it can still be heard.
    std::shared_ptr<std::atomic<std::uint64_t>> m_latest;

    // Main thread.
    bool m_speaking = false;
    std::uint64_t m_generation = 0;
    float m_volume = 1.0f;
    std::unique_ptr<AudioCue> m_cue;
    std::vector<std::uint64_t> m_wordStarts;
    std::optional<std::vector<SpeechVoice>> m_voices;
    Lifetime m_lifetime;
};

} // namespace platform
