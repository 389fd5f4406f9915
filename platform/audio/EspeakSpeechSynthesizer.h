#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/AudioPlayback.h"
#include "platform/audio/SpeechSynthesizer.h"
#include "platform/foundation/Lifetime.h"
#include "platform/foundation/Log.h"

namespace platform {

struct SynthesizedSpeech;

// Speech from espeak-ng, heard through an audio playback. One worker thread owns the
// engine: it synthesises each utterance to memory and posts the samples and word positions
// to the main loop, which plays them as one cue at the utterance's volume. Speaking lasts
// from speak() until that cue has played out, failed or was stopped; a word-boundary stop
// ends the cue where the next word would begin.
class EspeakSpeechSynthesizer final : public SpeechSynthesizer {
public:
    explicit EspeakSpeechSynthesizer(std::shared_ptr<AudioPlayback> playback);
    // Silences the speech and joins the worker.
    ~EspeakSpeechSynthesizer() override;

    EspeakSpeechSynthesizer(const EspeakSpeechSynthesizer&) = delete;
    EspeakSpeechSynthesizer& operator=(const EspeakSpeechSynthesizer&) = delete;

    bool isSpeaking() const override { return m_speaking; }
    void speak(SpeechUtterance utterance) override;
    void stopSpeaking(SpeechBoundary boundary) override;
    // Waits for the worker's first look at the engine (a few milliseconds, once).
    std::vector<SpeechVoice> speechVoices() override;
    std::optional<SpeechVoice> voiceForLanguage(const std::string& locale) override;

private:
    struct Request {
        std::uint64_t generation = 0;
        std::string text;
        std::string voiceName;
        int wordsPerMinute = 0;
        int pitch = 0;
    };

    void work(Lifetime::Watch alive);
    void synthesized(std::uint64_t generation, const std::optional<SynthesizedSpeech>& speech);
    void ended(std::uint64_t generation);

    std::shared_ptr<AudioPlayback> m_playback;
    Logger m_log;

    // Shared with the worker.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Request> m_requests;
    bool m_quit = false;
    std::promise<std::vector<SpeechVoice>> m_voicesPromise;
    std::shared_future<std::vector<SpeechVoice>> m_voices;

    // Main thread.
    bool m_speaking = false;
    std::uint64_t m_generation = 0;
    float m_volume = 1.0f;
    std::unique_ptr<AudioCue> m_cue;
    std::vector<std::uint64_t> m_wordStarts;
    Lifetime m_lifetime;

    std::thread m_worker;
};

} // namespace platform
