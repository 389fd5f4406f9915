/*
 * Loads the speech library at run time, starts it once and turns text into samples in memory. The
 * public calls that need the library take the engine's lock and go through ready(), which loads
 * and starts it on the first call and afterwards only repeats the outcome. Synthesis is
 * synchronous: while synthesize waits, the library calls collect, which finds the result to fill
 * through a file-wide pointer.
 */
#include "platform/audio/EspeakEngine.h"

#include <algorithm>
#include <array>
#include <cstring>

#include <dlfcn.h>
#include <espeak-ng/espeak_ng.h>

namespace platform {

// The library's functions the engine calls, looked up once it is loaded. The header gives their
// types; nothing links the library itself.
struct EspeakEngine::Library {
    decltype(&espeak_ng_InitializePath) initializePath = nullptr;
    decltype(&espeak_ng_Initialize) initialize = nullptr;
    decltype(&espeak_ng_ClearErrorContext) clearErrorContext = nullptr;
    decltype(&espeak_ng_InitializeOutput) initializeOutput = nullptr;
    decltype(&espeak_ng_GetStatusCodeMessage) getStatusCodeMessage = nullptr;
    decltype(&espeak_SetSynthCallback) setSynthCallback = nullptr;
    decltype(&espeak_ng_GetSampleRate) getSampleRate = nullptr;
    decltype(&espeak_ListVoices) listVoices = nullptr;
    decltype(&espeak_ng_SetVoiceByName) setVoiceByName = nullptr;
    decltype(&espeak_ng_SetParameter) setParameter = nullptr;
    decltype(&espeak_ng_Synthesize) synthesize = nullptr;

    // The library (it stays loaded: its state cannot be ended), or none and why.
    static std::unique_ptr<Library> load(const std::string& file, std::string& why)
    {
        // RTLD_NOW resolves the library's undefined functions here, so an unusable one fails at
        // load and not at some later call. RTLD_LOCAL keeps its symbols from serving libraries
        // loaded afterwards.
        void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* error = dlerror();
            why = error ? error : file + ": cannot be loaded";
            return nullptr;
        }
        auto library = std::make_unique<Library>();
        // The chain stops at the first function not found, so why names that one, and a partly
        // filled table is never returned.
        const bool found = find(handle, "espeak_ng_InitializePath", library->initializePath, why)
            && find(handle, "espeak_ng_Initialize", library->initialize, why)
            && find(handle, "espeak_ng_ClearErrorContext", library->clearErrorContext, why)
            && find(handle, "espeak_ng_InitializeOutput", library->initializeOutput, why)
            && find(handle, "espeak_ng_GetStatusCodeMessage", library->getStatusCodeMessage, why)
            && find(handle, "espeak_SetSynthCallback", library->setSynthCallback, why)
            && find(handle, "espeak_ng_GetSampleRate", library->getSampleRate, why)
            && find(handle, "espeak_ListVoices", library->listVoices, why)
            && find(handle, "espeak_ng_SetVoiceByName", library->setVoiceByName, why)
            && find(handle, "espeak_ng_SetParameter", library->setParameter, why)
            && find(handle, "espeak_ng_Synthesize", library->synthesize, why);
        return found ? std::move(library) : nullptr;
    }

    std::string statusMessage(espeak_ng_STATUS status) const
    {
        // Zero-filled, so the text is terminated even if nothing is written.
        std::array<char, 512> text{};
        getStatusCodeMessage(status, text.data(), text.size());
        return text.data();
    }

private:
    template <typename Function>
    static bool find(void* handle, const char* name, Function& function, std::string& why)
    {
        // The type is deduced from the member passed in, so the cast follows the header's
        // declaration of that function.
        function = reinterpret_cast<Function>(dlsym(handle, name));
        if (!function)
            why = std::string("no ") + name + " in the library";
        return function != nullptr;
    }
};

namespace {

// Where the synthesis callback puts what it gets; set only while the engine's lock is held.
SynthesizedSpeech* collecting = nullptr;

// Receives the audio piece by piece during one synthesis, with the events that belong to it.
// Returning 0 lets the library go on; 1 tells it to stop.
int collect(short* samples, int count, espeak_EVENT* events)
{
    if (!collecting)
        return 1;
    if (samples && count > 0) {
        // Scales 16-bit samples to floats from -1 to just under 1: -32768 gives -1 and 16384 gives
        // 0.5.
        for (int i = 0; i < count; ++i)
            collecting->samples.push_back(samples[i] / 32768.0f);
    }
    for (espeak_EVENT* event = events; event && event->type != espeakEVENT_LIST_TERMINATED; ++event) {
        if (event->type != espeakEVENT_WORD)
            continue;
        // audio_position counts milliseconds from the start of the utterance, so 1500 at 22050 Hz
        // becomes frame 33075. A negative position counts as 0.
        const auto frame = static_cast<std::uint64_t>(std::max(event->audio_position, 0) * collecting->format.sampleRate / 1000.0);
        collecting->wordStarts.push_back(frame);
    }
    return 0;
}

} // namespace

EspeakEngine::EspeakEngine(std::string file)
    : m_file(std::move(file))
    , m_log("studio.quorvale.Nulva", "app")
{
}

EspeakEngine::~EspeakEngine() = default;

// The engine is built on the first call, once even if threads race for it; the library is not
// loaded until ready() runs.
EspeakEngine& EspeakEngine::shared()
{
    // Never destroyed: the library cannot be ended and started again.
    static EspeakEngine* engine = new EspeakEngine(libraryFile);
    return *engine;
}

std::unique_ptr<EspeakEngine> EspeakEngine::over(std::string file)
{
    // The constructor is private, which std::make_unique could not reach.
    return std::unique_ptr<EspeakEngine>(new EspeakEngine(std::move(file)));
}

bool EspeakEngine::isAvailable()
{
    std::lock_guard lock(m_mutex);
    return ready();
}

// The caller holds m_mutex, which is not recursive, so this must not lock it again.
bool EspeakEngine::ready()
{
    if (m_state != State::untried)
        return m_state == State::ready;
    // Set before anything is tried, so each early return below leaves the engine unavailable: the
    // failure is logged once and never retried.
    m_state = State::unavailable;
    std::string why;
    std::unique_ptr<Library> library = Library::load(m_file, why);
    if (!library) {
        m_log.error("speech engine unavailable: " + why);
        return false;
    }
    // Finds the data through ESPEAK_DATA_PATH, then the library's own folder.
    library->initializePath(nullptr);
    // initialize may leave details of an error here; clearErrorContext releases them whatever the
    // status.
    espeak_ng_ERROR_CONTEXT context = nullptr;
    espeak_ng_STATUS status = library->initialize(&context);
    library->clearErrorContext(&context);
    // Synchronous output without a device name: the samples go to the callback, and a synthesis
    // call returns only when it is done.
    if (status == ENS_OK)
        status = library->initializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr);
    if (status != ENS_OK) {
        m_log.error("speech engine unavailable: " + library->statusMessage(status));
        return false;
    }
    library->setSynthCallback(&collect);
    m_sampleRate = library->getSampleRate();
    // The library is kept only after every step has succeeded, so m_library is set exactly when
    // the state is ready.
    m_library = std::move(library);
    m_state = State::ready;
    return true;
}

std::vector<SpeechVoice> EspeakEngine::voices()
{
    std::lock_guard lock(m_mutex);
    std::vector<SpeechVoice> list;
    if (!ready())
        return list;
    // The list ends with a null pointer and belongs to the library, so its strings are copied into
    // the entries while the lock is held.
    const espeak_VOICE** voices = m_library->listVoices(nullptr);
    for (int i = 0; voices && voices[i]; ++i) {
        const espeak_VOICE* voice = voices[i];
        SpeechVoice entry;
        entry.identifier = voice->identifier ? voice->identifier : "";
        entry.name = voice->name ? voice->name : "";
        // A priority byte, then the first (preferred) language.
        if (voice->languages && voice->languages[0])
            entry.language = voice->languages + 1;
        list.push_back(std::move(entry));
    }
    return list;
}

std::optional<SynthesizedSpeech> EspeakEngine::synthesize(const std::string& text, const std::string& voiceName,
                                                           int wordsPerMinute, int pitch)
{
    std::lock_guard lock(m_mutex);
    if (!ready())
        return std::nullopt;
    const std::string voice = voiceName.empty() ? std::string(ESPEAKNG_DEFAULT_VOICE) : voiceName;
    // A voice the library does not know falls back to the default one; only when that fails too is
    // there no speech.
    if (m_library->setVoiceByName(voice.c_str()) != ENS_OK
        && m_library->setVoiceByName(ESPEAKNG_DEFAULT_VOICE) != ENS_OK) {
        m_log.error("speech voice unavailable: " + voice);
        return std::nullopt;
    }
    // The final 0 makes the value absolute, not relative to the current one. Parameters persist in
    // the library between calls, so both are set each time; a pitch of 130 becomes 100.
    m_library->setParameter(espeakRATE, std::clamp(wordsPerMinute, espeakRATE_MINIMUM, espeakRATE_MAXIMUM), 0);
    m_library->setParameter(espeakPITCH, std::clamp(pitch, 0, 100), 0);

    SynthesizedSpeech speech;
    speech.format = PcmFormat{m_sampleRate, 1};
    // Points at a local, so it must be cleared before this function returns, on failure too. The
    // size passed below counts the text's terminating zero.
    collecting = &speech;
    // Plain text: no SSML, no phoneme input, so markup in a translation is read as it stands.
    const espeak_ng_STATUS status = m_library->synthesize(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0,
                                                          espeakCHARS_UTF8, nullptr, nullptr);
    collecting = nullptr;
    if (status != ENS_OK) {
        m_log.error("speech synthesis failed: " + m_library->statusMessage(status));
        return std::nullopt;
    }
    return speech;
}

} // namespace platform
