/*
 * Takes each interface language through the whole path: switch the language, pick a voice from the
 * engine's list, synthesize a cue and inspect the PCM that reaches the playback. The fixture
 * switches the bundle and the current language code together, because the text and the voice both
 * have to follow.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "nudges/VoiceCoach.h"
#include "platform/audio/EspeakSpeechSynthesizer.h"
#include "platform/audio/FakeAudioPlayback.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "tests/support/WaitUntil.h"
#include "ui/style/CurrentUILanguage.h"

// The voice coach over the real espeak-ng engine and the program's string tables; what would
// be heard goes to a recording playback.

namespace nulva {
namespace {

class VoiceCoachEspeakTest : public testing::Test {
protected:
    VoiceCoachEspeakTest() { use("en"); }
    ~VoiceCoachEspeakTest() override
    {
        // The language code outlives the fixture, so it goes back to English. The earlier main
        // bundle returns before this fixture's own is destroyed.
        use("en");
        platform::Bundle::setMain(m_previous);
    }

    void use(const std::string& code)
    {
        bundle.setLanguage(code);
        setCurrentUILanguageCode(code);
    }

    platform::VirtualRunLoop loop;
    platform::Bundle bundle{NULVA_TEST_RESOURCES};
    std::shared_ptr<platform::FakeAudioPlayback> playback = std::make_shared<platform::FakeAudioPlayback>();
    VoiceCoach coach{std::make_shared<platform::EspeakSpeechSynthesizer>(playback)};

private:
    // Must stay below bundle: members are built in declaration order, and setMain is given its
    // address.
    platform::Bundle* m_previous = platform::Bundle::setMain(&bundle);
};

TEST_F(VoiceCoachEspeakTest, EachInterfaceLanguageGetsItsVoiceFromTheRealList)
{
    const std::pair<std::string, std::string> cases[] = {
        {"en", "en-us"}, {"de", "de"}, {"es", "es"}, {"fr", "fr-fr"}, {"tr", "tr"}, {"ja", "ja"},
    };
    for (const auto& [code, language] : cases) {
        use(code);
        const auto voice = coach.voice();
        ASSERT_TRUE(voice) << code;
        EXPECT_EQ(voice->language, language) << code;
    }
}

TEST_F(VoiceCoachEspeakTest, TheSlouchCueIsSpokenInEachLanguageAtItsVolume)
{
    std::size_t cues = 0;
    for (const std::string code : {"en", "tr", "de", "es", "fr", "ja"}) {
        SCOPED_TRACE(code);
        use(code);
        coach.speakIfIdle("sound.voice.cue", 0.6f);
        EXPECT_TRUE(coach.synthesizer().isSpeaking());
        // Synthesis finishes some time after the call, so the loop runs until the playback has one
        // cue more than before.
        ASSERT_TRUE(test::waitUntil(loop, [&] { return playback->cues().size() > cues; }));
        ++cues;
        const auto& cue = playback->last();
        EXPECT_EQ(cue.format, (platform::PcmFormat{22050.0, 1}));
        EXPECT_EQ(cue.gain, 0.6f);
        const double seconds = cue.frames() / 22050.0;
        // Loose bounds for a short phrase: more than 6615 frames and fewer than 132300 at 22050
        // Hz.
        EXPECT_GT(seconds, 0.3);
        EXPECT_LT(seconds, 6.0);
        // cues was just raised, so the newest cue has index cues - 1. Until its end is reported
        // and the loop drained the coach counts as speaking, and the next language's speakIfIdle
        // would be dropped.
        playback->finish(cues - 1);
        loop.drain();
        EXPECT_FALSE(coach.synthesizer().isSpeaking());
    }
}

} // namespace
} // namespace nulva
