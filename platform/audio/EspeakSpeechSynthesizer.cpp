/*
 * Speaks utterances by synthesising them on a serial worker queue and playing the result from the
 * main loop. speak() opens a new generation and queues the job, synthesized() starts the cue, and
 * ended() closes the utterance. Each of the later steps compares its generation with the newest,
 * so whatever belongs to a replaced or stopped utterance drops out. m_latest carries that number
 * to the queue's thread; the jobs touch no other member there.
 */
#include "platform/audio/EspeakSpeechSynthesizer.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <utility>

#include "platform/audio/EspeakEngine.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/WorkerPool.h"

namespace platform {

namespace {

// The engine is the process's one: its calls never overlap. Never destroyed.
SerialQueue& engineQueue()
{
    static auto* queue = new SerialQueue(WorkerPool::shared());
    return *queue;
}

} // namespace

EspeakSpeechSynthesizer::EspeakSpeechSynthesizer(std::shared_ptr<AudioPlayback> playback)
    : m_playback(std::move(playback))
    , m_log("studio.quorvale.Nulva", "app")
    , m_latest(std::make_shared<std::atomic<std::uint64_t>>(0))
{
}

EspeakSpeechSynthesizer::~EspeakSpeechSynthesizer()
{
    m_lifetime.end();
    // speak() counts up before use, so generations start at 1 and 0 matches no waiting job. The
    // jobs share ownership of the counter because they may outlive this object.
    m_latest->store(0);
    m_cue.reset();
}

void EspeakSpeechSynthesizer::speak(SpeechUtterance utterance)
{
    ++m_generation;
    // Dropping the old cue silences it before the new utterance is synthesised.
    m_cue.reset();
    m_wordStarts.clear();
    m_speaking = true;
    m_volume = clampedGain(utterance.volume);

    m_latest->store(m_generation);

    const std::uint64_t generation = m_generation;
    const std::string voiceName = utterance.voice ? utterance.voice->name : std::string();
    // A factor of 1.5 gives 262.5, rounded to 263 words a minute; the engine clamps the result to
    // its own range.
    const int wordsPerMinute = static_cast<int>(std::lround(EspeakEngine::defaultRate * utterance.rateFactor));
    const int pitch = static_cast<int>(std::lround(EspeakEngine::defaultPitch * utterance.pitchMultiplier));
    // The job works on copies. It passes this along only inside the whileAlive wrapper, which is
    // posted to the main loop.
    engineQueue().execute([this, alive = m_lifetime.watch(), latest = m_latest, generation, voiceName, wordsPerMinute,
                           pitch, text = std::move(utterance.text)] {
        // A newer utterance, a stop or the synthesizer's end came first: nobody hears this one.
        if (latest->load() != generation)
            return;
        std::optional<SynthesizedSpeech> speech
            = EspeakEngine::shared().synthesize(text, voiceName, wordsPerMinute, pitch);
        RunLoop::main().post(alive.whileAlive(
            [this, generation, speech = std::move(speech)] { synthesized(generation, speech); }));
    });
}

void EspeakSpeechSynthesizer::stopSpeaking(SpeechBoundary boundary)
{
    if (!m_speaking)
        return;
    // Before the samples are back nothing has been heard, so the next word is the first.
    if (boundary == SpeechBoundary::word && m_cue) {
        const std::uint64_t committed = m_cue->committedFrames();
        // With words at 0, 12000 and 26000 and 15000 frames committed, the cue ends at 26000. A
        // word starting exactly at the committed frame counts as next; within the last word there
        // is none, and the cue plays out.
        auto next = std::lower_bound(m_wordStarts.begin(), m_wordStarts.end(), committed);
        if (next != m_wordStarts.end())
            m_cue->endAt(*next);
        // m_speaking stays true here, until the cue reports its end through ended().
        return;
    }
    // A new number without an utterance turns away a synthesis still waiting or under way.
    ++m_generation;
    m_latest->store(m_generation);
    m_cue.reset();
    m_speaking = false;
}

std::vector<SpeechVoice> EspeakSpeechSynthesizer::speechVoices()
{
    // Asked once and then kept. The job waits its turn behind any synthesis already queued, and
    // the main thread waits with it.
    if (!m_voices) {
        auto voices = std::make_shared<std::promise<std::vector<SpeechVoice>>>();
        std::future<std::vector<SpeechVoice>> answer = voices->get_future();
        engineQueue().execute([voices] { voices->set_value(EspeakEngine::shared().voices()); });
        try {
            m_voices = answer.get();
        } catch (const std::future_error&) {
            // The queue has quit: no voices now.
            return {};
        }
    }
    return *m_voices;
}

std::optional<SpeechVoice> EspeakSpeechSynthesizer::voiceForLanguage(const std::string& locale)
{
    const std::string wanted = asciiLowercased(locale);
    for (const SpeechVoice& voice : speechVoices()) {
        // Only the whole tag matches, ignoring ASCII case: "en-GB" finds "en-gb", but "en" does
        // not.
        if (asciiLowercased(voice.language) == wanted)
            return voice;
    }
    return std::nullopt;
}

void EspeakSpeechSynthesizer::synthesized(std::uint64_t generation, const std::optional<SynthesizedSpeech>& speech)
{
    if (generation != m_generation)
        return;
    // With nothing to play there will be no cue to report an end, so speaking ends here.
    if (!speech || speech->samples.empty()) {
        m_speaking = false;
        return;
    }
    auto buffer = std::make_shared<PcmBuffer>(speech->format, static_cast<std::uint32_t>(speech->samples.size()));
    std::copy(speech->samples.begin(), speech->samples.end(), buffer->channel(0).begin());
    m_wordStarts = speech->wordStarts;
    // stopSpeaking searches these with std::lower_bound, which needs them in order.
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
    // Without this check, a late report from an earlier cue would cut off the current one.
    if (generation != m_generation)
        return;
    m_cue.reset();
    m_speaking = false;
}

} // namespace platform
