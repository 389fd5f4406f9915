#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/PcmBuffer.h"
#include "platform/audio/SpeechSynthesizer.h"
#include "platform/foundation/Log.h"

namespace platform {

// Speech made by the engine: mono samples and the frame at which each word starts.
struct SynthesizedSpeech {
    PcmFormat format;
    std::vector<float> samples;
    std::vector<std::uint64_t> wordStarts;

    double duration() const { return format.sampleRate > 0 ? samples.size() / format.sampleRate : 0.0; }
};

// The espeak-ng library, synthesising in-process to memory. The library keeps global state
// and cannot be started a second time after it ended, so there is one engine per process,
// initialised on first use and kept; calls from several threads take turns. Without its
// data the engine says so once and stays silent.
class EspeakEngine {
public:
    // Words a minute of the engine's default rate.
    static constexpr int defaultRate = 175;
    static constexpr int defaultPitch = 50;

    static EspeakEngine& shared();

    EspeakEngine(const EspeakEngine&) = delete;
    EspeakEngine& operator=(const EspeakEngine&) = delete;

    bool isAvailable();
    // Every voice of the engine, each graded standard (espeak has no grades).
    std::vector<SpeechVoice> voices();
    // text is plain UTF-8 (no markup, no phoneme input); an empty voice name takes the default
    // voice. None when the engine is unavailable or the synthesis fails.
    std::optional<SynthesizedSpeech> synthesize(const std::string& text, const std::string& voiceName,
                                                int wordsPerMinute, int pitch);

private:
    EspeakEngine();
    bool ready();

    enum class State {
        untried,
        ready,
        unavailable,
    };

    std::mutex m_mutex;
    State m_state = State::untried;
    double m_sampleRate = 0;
    Logger m_log;
};

} // namespace platform
