/*
 * Covers the voice coach's decisions against a recording synthesizer: which voice a language gets
 * and how long it is kept, which keys are spoken at all, and when speech is cut. The fixture's
 * strings set both the translations and the language, while the fake logs utterances, stops and
 * voice lookups, so the tests can count work as well as results. The shared coach is tested apart,
 * with a factory of its own.
 */
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "nudges/VoiceCoach.h"
#include "platform/audio/FakeSpeechSynthesizer.h"
#include "tests/nudges/SoundRig.h"

namespace nulva {
namespace {

using platform::SpeechBoundary;
using platform::SpeechVoice;
using Quality = platform::SpeechVoiceQuality;

// The id combines language and quality, so two voices of one language stay distinct when their
// qualities differ.
SpeechVoice voice(const std::string& language, Quality quality = Quality::standard)
{
    return SpeechVoice{"id." + language + "." + std::to_string(static_cast<int>(quality)), language, language, quality};
}

class VoiceCoachTest : public testing::Test {
protected:
    // Besides a key that is absent, two entries count as untranslated: an empty text and a text
    // equal to its own key.
    TestStrings strings{{
        {"en", {{"cue.good", "Good."}, {"cue.blank", ""}, {"cue.self", "cue.self"}, {"cue.markup", "<b>Hold</b> it."}}},
        {"de", {{"cue.good", "Gut."}}},
    }};
    std::shared_ptr<platform::FakeSpeechSynthesizer> synthesizer = std::make_shared<platform::FakeSpeechSynthesizer>();
    VoiceCoach coach{synthesizer};
};

TEST_F(VoiceCoachTest, TheVoiceScoresQualityAndTheExactLocaleAndTheFirstListedWinsTies)
{
    // Quality gives 10, 20 or 30 points and the exact locale 5 more; voices of other languages are
    // no candidates, however good. In the third English row "en-us" reaches 10 + 5 while
    // "en-us-nyc" stays at 10. The two French voices tie at 10, since neither is "fr-FR", and the
    // first listed wins.
    const struct {
        std::string code;
        std::vector<SpeechVoice> installed;
        std::string chosen;
    } cases[] = {
        {"de", {voice("de-CH", Quality::enhanced), voice("de-DE")}, "de-CH"},                                  // 20 + 0 against 10 + 5
        {"de", {voice("de-CH", Quality::enhanced), voice("de-DE"), voice("de-DE", Quality::enhanced)}, "de-DE"}, // 25
        {"en", {voice("en-GB", Quality::premium), voice("en-US", Quality::enhanced)}, "en-GB"},                // 30 against 25
        {"en", {voice("en-029"), voice("en-gb"), voice("en-us"), voice("en-us-nyc")}, "en-us"},                // "en-us" is "en-US"
        {"fr", {voice("fr-be"), voice("fr-ch")}, "fr-be"},
        {"ja", {voice("de-DE", Quality::premium), voice("ja")}, "ja"},
        {"tr", {voice("tr")}, "tr"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code + " → " + c.chosen);
        auto fresh = std::make_shared<platform::FakeSpeechSynthesizer>();
        fresh->setVoices(c.installed);
        // A coach keeps the voice it found for a language, so the second German row would get the
        // first row's answer from a reused one.
        VoiceCoach fresher(fresh);
        setCurrentUILanguageCode(c.code);
        const std::optional<SpeechVoice> chosen = fresher.voice();
        ASSERT_TRUE(chosen);
        EXPECT_EQ(chosen->language, c.chosen);
        // That row lists two "de-DE" voices, so the language alone does not show that 20 + 5 beat
        // 10 + 5.
        if (c.chosen == "de-DE") {
            EXPECT_EQ(chosen->quality, Quality::enhanced);
        }
    }
}

TEST_F(VoiceCoachTest, EachLanguageKeepsItsFirstVoiceAcrossSwitches)
{
    synthesizer->setVoices({voice("en-GB"), voice("de-DE")});
    EXPECT_EQ(coach.voice()->language, "en-GB");
    strings.use("de");
    EXPECT_EQ(coach.voice()->language, "de-DE");

    // A better English voice installed later is not seen: English is cached.
    synthesizer->setVoices({voice("en-US", Quality::premium), voice("de-DE")});
    strings.use("en");
    EXPECT_EQ(coach.voice()->language, "en-GB");
    // Three questions, two reads of the list: one for each language, and none for the return to
    // English.
    EXPECT_EQ(synthesizer->voiceListReads(), 2);
}

TEST_F(VoiceCoachTest, WithoutCandidatesTheLocaleVoiceIsCachedButNoVoiceIsAskedForAgain)
{
    synthesizer->setVoices({voice("de-DE")});
    strings.use("ja");
    // The only installed voice is German, so the coach falls back to asking for the locale's
    // voice, and there is none yet.
    EXPECT_EQ(coach.voice(), std::nullopt);
    EXPECT_EQ(coach.voice(), std::nullopt);
    EXPECT_EQ(synthesizer->localeVoiceReads(), 2) << "none is not cached";

    // This voice is not in the installed list, so it can only come from the locale lookup.
    synthesizer->setLocaleVoice("tr-TR", voice("turkish"));
    strings.use("tr");
    EXPECT_EQ(coach.voice()->language, "turkish");
    EXPECT_EQ(coach.voice()->language, "turkish");
    // Two fruitless lookups for Japanese and one for Turkish, whose second question is answered
    // from the cache.
    EXPECT_EQ(synthesizer->localeVoiceReads(), 3);
}

TEST_F(VoiceCoachTest, SpeechLocalePerLanguage)
{
    // A language outside the supported six, or an empty code, falls back to "en-US".
    const std::pair<std::string, std::string> cases[] = {
        {"en", "en-US"}, {"tr", "tr-TR"}, {"de", "de-DE"}, {"es", "es-ES"},
        {"fr", "fr-FR"}, {"ja", "ja-JP"}, {"pt", "en-US"}, {"", "en-US"},
    };
    for (const auto& [code, locale] : cases)
        EXPECT_EQ(VoiceCoach::speechLocale(code), locale) << code;
}

TEST_F(VoiceCoachTest, AKeyWithoutATranslationIsNeverSpoken)
{
    // Both ways of speaking have to look the text up first: a speak that stopped before looking
    // would cut running speech and then say nothing.
    for (const std::string key : {"cue.missing", "cue.blank", "cue.self"}) {
        coach.speak(key);
        coach.speakIfIdle(key, 0.5f);
    }
    EXPECT_TRUE(synthesizer->spoken().empty());
    EXPECT_TRUE(synthesizer->stops().empty()) << "nothing to say, nothing cut";

    // Markup in a translation is handed over as plain text, untouched.
    coach.speak("cue.markup");
    ASSERT_EQ(synthesizer->spoken().size(), 1u);
    EXPECT_EQ(synthesizer->spoken()[0].utterance.text, "<b>Hold</b> it.");
}

TEST_F(VoiceCoachTest, SpeakCutsAtOnceWhileSpeakIfIdleLeavesSpeechAlone)
{
    synthesizer->setVoices({voice("de-DE")});
    strings.use("de");
    coach.speak("cue.good");
    ASSERT_EQ(synthesizer->spoken().size(), 1u);
    const auto& first = synthesizer->spoken()[0].utterance;
    EXPECT_EQ(first.text, "Gut.");
    EXPECT_EQ(first.voice, voice("de-DE"));
    EXPECT_FLOAT_EQ(first.rateFactor, 0.92f);
    EXPECT_EQ(first.pitchMultiplier, 1.0f);
    EXPECT_EQ(first.volume, 0.9f);

    // Speech is still running, so this cue is dropped: it is neither queued for later nor allowed
    // to interrupt.
    coach.speakIfIdle("cue.good", 0.3f);
    EXPECT_EQ(synthesizer->spoken().size(), 1u);
    EXPECT_TRUE(synthesizer->stops().empty());

    coach.speak("cue.good");
    ASSERT_EQ(synthesizer->stops(), std::vector<SpeechBoundary>{SpeechBoundary::immediate});
    ASSERT_EQ(synthesizer->spoken().size(), 2u);
    EXPECT_FALSE(synthesizer->spoken()[1].cut) << "stopped first, then spoken";

    coach.stop(nulva::SpeechBoundary::word);
    EXPECT_EQ(synthesizer->stops().back(), SpeechBoundary::word);
    // Ends the running utterance so that the coach is idle and takes the next cue, this time at
    // the volume passed in and not at the 0.9 of speak.
    synthesizer->finishSpeaking();
    coach.speakIfIdle("cue.good", 0.3f);
    ASSERT_EQ(synthesizer->spoken().size(), 3u);
    EXPECT_EQ(synthesizer->spoken()[2].utterance.volume, 0.3f);
}

} // namespace
} // namespace nulva

namespace nulva {
namespace {

TEST(VoiceCoachSharedTest, MadeOnFirstUseAndEndedWithItsSynthesizerAtRelease)
{
    int made = 0;
    // Watches the synthesizer without keeping it alive, so that expired() after the release proves
    // the coach held the last reference.
    std::weak_ptr<platform::FakeSpeechSynthesizer> synthesizer;
    VoiceCoach::setSharedSynthesizerFactory([&] {
        ++made;
        auto fake = std::make_shared<platform::FakeSpeechSynthesizer>();
        synthesizer = fake;
        return fake;
    });
    // Setting the factory builds nothing; only the first call to shared() runs it.
    EXPECT_EQ(made, 0);
    EXPECT_FALSE(VoiceCoach::hasShared());

    VoiceCoach& coach = VoiceCoach::shared();
    EXPECT_EQ(&VoiceCoach::shared(), &coach);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(&coach.synthesizer(), synthesizer.lock().get());

    VoiceCoach::releaseShared();
    EXPECT_FALSE(VoiceCoach::hasShared());
    EXPECT_TRUE(synthesizer.expired()) << "its worker ends with it";
    EXPECT_THROW(VoiceCoach::shared(), std::logic_error) << "no stand-in speaks in its place";
}

} // namespace
} // namespace nulva
