#include "platform/audio/EspeakSpeechSynthesizer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/audio/EspeakEngine.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"

namespace platform {

EspeakSpeechSynthesizer::EspeakSpeechSynthesizer(std::shared_ptr<AudioPlayback> playback)
    : m_playback(std::move(playback))
    , m_log("studio.quorvale.Nulva", "app")
    , m_voices(m_voicesPromise.get_future().share())
{
    m_worker = std::thread([this, alive = m_lifetime.watch()] { work(alive); });
}

EspeakSpeechSynthesizer::~EspeakSpeechSynthesizer()
{
    m_lifetime.end();
    m_cue.reset();
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    m_worker.join();
}

void EspeakSpeechSynthesizer::speak(SpeechUtterance utterance)
{
    ++m_generation;
    m_cue.reset();
    m_wordStarts.clear();
    m_speaking = true;
    m_volume = clampedGain(utterance.volume);

    Request request;
    request.generation = m_generation;
    request.text = std::move(utterance.text);
    request.voiceName = utterance.voice ? utterance.voice->name : std::string();
    request.wordsPerMinute = static_cast<int>(std::lround(EspeakEngine::defaultRate * utterance.rateFactor));
    request.pitch = static_cast<int>(std::lround(EspeakEngine::defaultPitch * utterance.pitchMultiplier));
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(std::move(request));
    }
    m_wake.notify_one();
}

void EspeakSpeechSynthesizer::stopSpeaking(SpeechBoundary boundary)
{
    if (!m_speaking)
        return;
    // Before the samples are back nothing has been heard, so the next word is the first.
    if (boundary == SpeechBoundary::word && m_cue) {
        const std::uint64_t committed = m_cue->committedFrames();
        auto next = std::lower_bound(m_wordStarts.begin(), m_wordStarts.end(), committed);
        if (next != m_wordStarts.end())
            m_cue->endAt(*next);
        return;
    }
    ++m_generation;
    m_cue.reset();
    m_speaking = false;
}

std::vector<SpeechVoice> EspeakSpeechSynthesizer::speechVoices()
{
    return m_voices.get();
}

std::optional<SpeechVoice> EspeakSpeechSynthesizer::voiceForLanguage(const std::string& locale)
{
    const std::string wanted = asciiLowercased(locale);
    for (const SpeechVoice& voice : m_voices.get()) {
        if (asciiLowercased(voice.language) == wanted)
            return voice;
    }
    return std::nullopt;
}

void EspeakSpeechSynthesizer::work(Lifetime::Watch alive)
{
    EspeakEngine& engine = EspeakEngine::shared();
    m_voicesPromise.set_value(engine.voices());
    for (;;) {
        Request request;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_quit || !m_requests.empty(); });
            if (m_quit)
                return;
            // Only the newest utterance can still be heard.
            request = std::move(m_requests.back());
            m_requests.clear();
        }
        std::optional<SynthesizedSpeech> speech
            = engine.synthesize(request.text, request.voiceName, request.wordsPerMinute, request.pitch);
        RunLoop::main().post(alive.whileAlive([this, generation = request.generation, speech = std::move(speech)] {
            synthesized(generation, speech);
        }));
    }
}

void EspeakSpeechSynthesizer::synthesized(std::uint64_t generation, const std::optional<SynthesizedSpeech>& speech)
{
    if (generation != m_generation)
        return;
    if (!speech || speech->samples.empty()) {
        m_speaking = false;
        return;
    }
    auto buffer = std::make_shared<PcmBuffer>(speech->format, static_cast<std::uint32_t>(speech->samples.size()));
    std::copy(speech->samples.begin(), speech->samples.end(), buffer->channel(0).begin());
    m_wordStarts = speech->wordStarts;
    std::sort(m_wordStarts.begin(), m_wordStarts.end());

    AudioCueEvents events;
    events.finished = m_lifetime.whileAlive([this, generation] { ended(generation); });
    events.failed = m_lifetime.whileAlive([this, generation](const std::string& reason) {
        m_log.error("speech failed: " + reason);
        ended(generation);
    });
    m_cue = m_playback->play({std::move(buffer)}, m_volume, std::move(events));
}

void EspeakSpeechSynthesizer::ended(std::uint64_t generation)
{
    if (generation != m_generation)
        return;
    m_cue.reset();
    m_speaking = false;
}

} // namespace platform
