/*
 * Speaks localized cues through a speech synthesizer. A key is first resolved to words, then a
 * voice is chosen for the current UI language and cached, and the utterance is handed over;
 * speak() interrupts what is being said, speakIfIdle() gives way to it. One shared coach is built
 * on first use from a factory that must be set beforehand, and a mutex guards the coach and the
 * factory together.
 */
#include "nudges/VoiceCoach.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Text.h"
#include "ui/style/CurrentUILanguage.h"

namespace nulva {

namespace {

// The steps of 10 outweigh the 5 points voice() adds for an exact locale: an enhanced en-GB voice
// scores 20 and beats a standard en-US one at 15.
int qualityPoints(platform::SpeechVoiceQuality quality)
{
    switch (quality) {
    case platform::SpeechVoiceQuality::premium:
        return 30;
    case platform::SpeechVoiceQuality::enhanced:
        return 20;
    case platform::SpeechVoiceQuality::standard:
        break;
    }
    return 10;
}

platform::SpeechBoundary platformBoundary(SpeechBoundary boundary)
{
    return boundary == SpeechBoundary::word ? platform::SpeechBoundary::word : platform::SpeechBoundary::immediate;
}

struct SharedCoach {
    std::mutex mutex;
    std::unique_ptr<VoiceCoach> made;
    VoiceCoach::SynthesizerFactory factory;
};

SharedCoach& sharedCoach()
{
    static SharedCoach coach;
    return coach;
}

} // namespace

VoiceCoach& VoiceCoach::shared()
{
    SharedCoach& coach = sharedCoach();
    std::lock_guard lock(coach.mutex);
    // Made under the lock, so two first callers cannot build two coaches. The factory runs with
    // the mutex held and must not call back into these shared functions.
    if (!coach.made) {
        if (!coach.factory)
            throw std::logic_error("the voice coach's synthesizer was not configured");
        coach.made = std::make_unique<VoiceCoach>(coach.factory());
    }
    return *coach.made;
}

bool VoiceCoach::hasShared()
{
    SharedCoach& coach = sharedCoach();
    std::lock_guard lock(coach.mutex);
    return coach.made != nullptr;
}

void VoiceCoach::setSharedSynthesizerFactory(SynthesizerFactory factory)
{
    SharedCoach& coach = sharedCoach();
    std::lock_guard lock(coach.mutex);
    // A coach already made keeps its synthesizer; the new factory counts only for the next one
    // built.
    coach.factory = std::move(factory);
}

void VoiceCoach::releaseShared()
{
    // The coach is moved out under the lock but destroyed after it is released, so its teardown
    // does not hold the mutex. References obtained from shared() dangle afterwards.
    std::unique_ptr<VoiceCoach> made;
    {
        SharedCoach& coach = sharedCoach();
        std::lock_guard lock(coach.mutex);
        made = std::move(coach.made);
        coach.factory = nullptr;
    }
    made.reset();
}

VoiceCoach::VoiceCoach(std::shared_ptr<platform::SpeechSynthesizer> synthesizer)
    : m_synthesizer(std::move(synthesizer))
{
}

void VoiceCoach::speak(const std::string& key)
{
    // Resolved before anything is stopped, so a key without text leaves the current speech
    // running.
    std::optional<std::string> words = text(key);
    if (!words)
        return;
    if (m_synthesizer->isSpeaking())
        m_synthesizer->stopSpeaking(platform::SpeechBoundary::immediate);
    platform::SpeechUtterance utterance;
    utterance.text = std::move(*words);
    utterance.voice = voice();
    utterance.rateFactor = rateFactor;
    utterance.pitchMultiplier = 1.0f;
    utterance.volume = cueVolume;
    m_synthesizer->speak(std::move(utterance));
}

void VoiceCoach::speakIfIdle(const std::string& key, float volume)
{
    std::optional<std::string> words = text(key);
    if (!words || m_synthesizer->isSpeaking())
        return;
    platform::SpeechUtterance utterance;
    utterance.text = std::move(*words);
    utterance.voice = voice();
    utterance.rateFactor = rateFactor;
    utterance.volume = volume;
    m_synthesizer->speak(std::move(utterance));
}

void VoiceCoach::stop(SpeechBoundary boundary)
{
    m_synthesizer->stopSpeaking(platformBoundary(boundary));
}

std::optional<platform::SpeechVoice> VoiceCoach::voice()
{
    const std::string code = currentUILanguageCode();
    // Keyed by language, so switching the UI language picks another voice. A cached choice stays
    // even if better voices are installed later.
    if (auto cached = m_voiceCache.find(code); cached != m_voiceCache.end())
        return cached->second;
    const std::string locale = speechLocale(code);

    std::vector<platform::SpeechVoice> candidates;
    for (platform::SpeechVoice& installed : m_synthesizer->speechVoices()) {
        // A prefix match: code "en" accepts both en-US and en-GB.
        if (platform::asciiLowercased(installed.language).starts_with(platform::asciiLowercased(code)))
            candidates.push_back(std::move(installed));
    }
    if (candidates.empty()) {
        std::optional<platform::SpeechVoice> fallback = m_synthesizer->voiceForLanguage(locale);
        // Only a voice that was found is cached, so a failed lookup is tried again at the next
        // cue.
        if (fallback)
            m_voiceCache.emplace(code, *fallback);
        return fallback;
    }
    const std::string exact = platform::asciiLowercased(locale);
    auto score = [&](const platform::SpeechVoice& candidate) {
        return qualityPoints(candidate.quality) + (platform::asciiLowercased(candidate.language) == exact ? 5 : 0);
    };
    // max_element keeps the first of equal scores.
    auto best = std::max_element(candidates.begin(), candidates.end(),
                                 [&](const auto& a, const auto& b) { return score(a) < score(b); });
    m_voiceCache.emplace(code, *best);
    return *best;
}

std::string VoiceCoach::speechLocale(const std::string& code)
{
    static const std::map<std::string, std::string> locales = {
        {"tr", "tr-TR"},
        {"de", "de-DE"},
        {"es", "es-ES"},
        {"fr", "fr-FR"},
        {"ja", "ja-JP"},
    };
    auto it = locales.find(code);
    // English and any code not in the table get en-US.
    return it == locales.end() ? "en-US" : it->second;
}

std::optional<std::string> VoiceCoach::text(const std::string& key) const
{
    std::string words = platform::Bundle::main().localizedString(key);
    // A lookup that hands back the key itself counts as no text, so a raw key is never read aloud.
    if (words.empty() || words == key)
        return std::nullopt;
    return words;
}

} // namespace nulva
