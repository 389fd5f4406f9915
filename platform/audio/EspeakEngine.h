#pragma once

#include <cstdint>
#include <memory>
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

// The espeak-ng library, synthesising in-process to memory. The library is loaded on first
// use, not at the program's start: most sessions never speak, and it and the libraries only
// it needs (ALSA among them) would cost every start. It keeps global state and cannot be
// started a second time after it ended, so there is one engine per process, initialised on
// first use and kept; calls from several threads take turns. Without the library or its data
// the engine says so once and stays silent.
class EspeakEngine {
public:
    // Words a minute of the engine's default rate.
    static constexpr int defaultRate = 175;
    static constexpr int defaultPitch = 50;
    static constexpr const char* libraryFile = "libespeak-ng.so.1";

    static EspeakEngine& shared();
    // An engine over another library file, for a library that cannot be loaded; only the
    // shared engine may load the real one.
    static std::unique_ptr<EspeakEngine> over(std::string file);
    ~EspeakEngine();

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
    struct Library;

    explicit EspeakEngine(std::string file);
    bool ready();

    enum class State {
        untried,
        ready,
        unavailable,
    };

    std::mutex m_mutex;
    const std::string m_file;
    std::unique_ptr<Library> m_library;
    State m_state = State::untried;
    double m_sampleRate = 0;
    Logger m_log;
};

} // namespace platform
