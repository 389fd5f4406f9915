#include "platform/audio/EspeakEngine.h"

#include <algorithm>
#include <array>
#include <cstring>

#include <espeak-ng/espeak_ng.h>

namespace platform {

namespace {

std::string statusMessage(espeak_ng_STATUS status)
{
    std::array<char, 512> text{};
    espeak_ng_GetStatusCodeMessage(status, text.data(), text.size());
    return text.data();
}

// Where the synthesis callback puts what it gets; set only while the engine's lock is held.
SynthesizedSpeech* collecting = nullptr;

int collect(short* samples, int count, espeak_EVENT* events)
{
    if (!collecting)
        return 1;
    if (samples && count > 0) {
        for (int i = 0; i < count; ++i)
            collecting->samples.push_back(samples[i] / 32768.0f);
    }
    for (espeak_EVENT* event = events; event && event->type != espeakEVENT_LIST_TERMINATED; ++event) {
        if (event->type != espeakEVENT_WORD)
            continue;
        const auto frame = static_cast<std::uint64_t>(std::max(event->audio_position, 0) * collecting->format.sampleRate / 1000.0);
        collecting->wordStarts.push_back(frame);
    }
    return 0;
}

} // namespace

EspeakEngine::EspeakEngine()
    : m_log("studio.quorvale.Nulva", "app")
{
}

EspeakEngine& EspeakEngine::shared()
{
    // Never destroyed: the library cannot be ended and started again.
    static EspeakEngine* engine = new EspeakEngine();
    return *engine;
}

bool EspeakEngine::isAvailable()
{
    std::lock_guard lock(m_mutex);
    return ready();
}

bool EspeakEngine::ready()
{
    if (m_state != State::untried)
        return m_state == State::ready;
    m_state = State::unavailable;
    // Finds the data through ESPEAK_DATA_PATH, then the library's own folder.
    espeak_ng_InitializePath(nullptr);
    espeak_ng_ERROR_CONTEXT context = nullptr;
    espeak_ng_STATUS status = espeak_ng_Initialize(&context);
    espeak_ng_ClearErrorContext(&context);
    if (status == ENS_OK)
        status = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr);
    if (status != ENS_OK) {
        m_log.error("speech engine unavailable: " + statusMessage(status));
        return false;
    }
    espeak_SetSynthCallback(&collect);
    m_sampleRate = espeak_ng_GetSampleRate();
    m_state = State::ready;
    return true;
}

std::vector<SpeechVoice> EspeakEngine::voices()
{
    std::lock_guard lock(m_mutex);
    std::vector<SpeechVoice> list;
    if (!ready())
        return list;
    const espeak_VOICE** voices = espeak_ListVoices(nullptr);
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
    if (espeak_ng_SetVoiceByName(voice.c_str()) != ENS_OK && espeak_ng_SetVoiceByName(ESPEAKNG_DEFAULT_VOICE) != ENS_OK) {
        m_log.error("speech voice unavailable: " + voice);
        return std::nullopt;
    }
    espeak_ng_SetParameter(espeakRATE, std::clamp(wordsPerMinute, espeakRATE_MINIMUM, espeakRATE_MAXIMUM), 0);
    espeak_ng_SetParameter(espeakPITCH, std::clamp(pitch, 0, 100), 0);

    SynthesizedSpeech speech;
    speech.format = PcmFormat{m_sampleRate, 1};
    collecting = &speech;
    // Plain text: no SSML, no phoneme input, so markup in a translation is read as it stands.
    const espeak_ng_STATUS status = espeak_ng_Synthesize(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0,
                                                         espeakCHARS_UTF8, nullptr, nullptr);
    collecting = nullptr;
    if (status != ENS_OK) {
        m_log.error("speech synthesis failed: " + statusMessage(status));
        return std::nullopt;
    }
    return speech;
}

} // namespace platform
