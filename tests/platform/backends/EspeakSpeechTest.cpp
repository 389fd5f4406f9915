/*
 * Follows speech from text to sound: EspeakEngine turns text into samples, EspeakSpeechSynthesizer
 * plays them through PulseAudioPlayback into a null sink, and MonitorRecording captures what that
 * sink was given. The playing tests compare the moment isSpeaking() turns false with the place of
 * the last sound in the recording, counted in frames at 44100 a second, while the engine's samples
 * come at 22050. The loop has to be turned for speech to end by itself, which waitUntil does. The
 * remaining tests take away the server, the library or the voice data, and judge by the log and by
 * the silence.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/audio/EspeakEngine.h"
#include "platform/audio/EspeakSpeechSynthesizer.h"
#include "platform/audio/FakeAudioPlayback.h"
#include "platform/audio/PulseAudioPlayback.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "tests/support/WaitUntil.h"
#include "tests/platform/backends/MonitorRecording.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

// Runs under backend_env.py pulseaudio: a private server, given a null sink here.

namespace platform {
namespace {

using nulva::test::waitUntil;

// Long enough that a stop half a second in leaves much of it unspoken.
const std::string longLine = "Sit up straight, relax your shoulders, and lift your head towards the ceiling.";

std::string englishCue()
{
    Bundle resources(NULVA_TEST_RESOURCES);
    return resources.localizedString("sound.voice.cue", "en");
}

// Samples swing to both sides of zero, so the magnitude counts. An empty buffer gives 0 and would
// fail the check for silence.
float peakOf(const std::vector<float>& samples)
{
    float peak = 0;
    for (float sample : samples)
        peak = std::max(peak, std::fabs(sample));
    return peak;
}

class EspeakSpeechTest : public testing::Test {
protected:
    // Runs once, before the first test of the suite. A null sink discards its sound but offers it
    // on a monitor source, here "voice.monitor", which the recordings read. Making it the default
    // sink brings it the streams that name no sink.
    static void SetUpTestSuite()
    {
        ASSERT_EQ(std::system("pactl load-module module-null-sink sink_name=voice format=float32le rate=44100 "
                              "channels=2 >/dev/null && pactl set-default-sink voice"),
                  0);
    }

    // Records the sink until the speech has been heard and followed by a quarter second of
    // silence.
    static Burst heard(MonitorRecording& recording, VirtualRunLoop& loop)
    {
        // 11025 frames are the quarter second: with the last sound at frame 50000, the wait ends
        // once more than 61025 frames are recorded. heard() is asked first, before last is cast to
        // unsigned. On running out of time the test is marked failed, but the caller still gets a
        // Burst.
        EXPECT_TRUE(waitUntil(loop, [&] {
            const Burst burst = Burst::of(recording.samples());
            return burst.heard() && burst.frames > static_cast<std::size_t>(burst.last) + 11025;
        }));
        recording.stop();
        return Burst::of(recording.samples());
    }

    VirtualRunLoop loop;
    CapturingLogSink log;
    nulva::test::TempFolder folder;
};

TEST_F(EspeakSpeechTest, TheEnglishCueIsSynthesisedToABuffer)
{
    const std::string text = englishCue();
    // Guards against speaking the key itself in place of a translated cue.
    ASSERT_NE(text, "sound.voice.cue");
    EspeakEngine& engine = EspeakEngine::shared();
    ASSERT_TRUE(engine.isAvailable());

    const auto speech = engine.synthesize(text, "English (America)", 161, 50);
    ASSERT_TRUE(speech);
    EXPECT_EQ(speech->format, (PcmFormat{22050.0, 1}));
    EXPECT_GT(speech->duration(), 0.3);
    EXPECT_LT(speech->duration(), 5.0);
    EXPECT_GT(peakOf(speech->samples), 0.05f) << "not silent";
    EXPECT_GE(speech->wordStarts.size(), 5u);
    // Word starts are offsets into the samples, in speaking order. The word-boundary test takes
    // the distance between neighbours as a word's length, which needs them sorted.
    EXPECT_TRUE(std::is_sorted(speech->wordStarts.begin(), speech->wordStarts.end()));
    EXPECT_LT(speech->wordStarts.back(), speech->samples.size());

    // A slower rate makes longer speech.
    const auto slow = engine.synthesize(text, "English (America)", 100, 50);
    ASSERT_TRUE(slow);
    // In strict proportion, 100 words a minute instead of 161 would take 1.61 times as long; 1.3
    // leaves a margin below that.
    EXPECT_GT(slow->duration(), speech->duration() * 1.3);

    const auto voices = engine.voices();
    EXPECT_GT(voices.size(), 50u);
    EXPECT_TRUE(std::any_of(voices.begin(), voices.end(), [](const SpeechVoice& v) { return v.language == "en-us"; }));
    EXPECT_TRUE(std::all_of(voices.begin(), voices.end(),
                            [](const SpeechVoice& v) { return v.quality == SpeechVoiceQuality::standard; }));
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(EspeakSpeechTest, SpeakingLastsUntilTheSpeechHasBeenHeard)
{
    auto playback = std::make_shared<PulseAudioPlayback>();
    EspeakSpeechSynthesizer synthesizer(playback);
    MonitorRecording recording("voice.monitor", folder / "voice.raw");
    // Speaking waits until frames arrive, or the start of the speech could be missing from the
    // recording.
    ASSERT_TRUE(waitUntil(loop, [&] { return recording.frames() > 0; }));

    SpeechUtterance utterance;
    utterance.text = englishCue();
    // The engine lists this voice as "en-us", so the lookup has to find one although the case
    // differs.
    utterance.voice = synthesizer.voiceForLanguage("en-US");
    ASSERT_TRUE(utterance.voice);
    utterance.rateFactor = 0.92f;
    utterance.volume = 0.9f;
    synthesizer.speak(utterance);
    EXPECT_TRUE(synthesizer.isSpeaking()) << "from the call on";

    ASSERT_TRUE(waitUntil(loop, [&] { return !synthesizer.isSpeaking(); }));
    // Taken before heard() goes on recording, since it marks the moment speaking ended. The last
    // sound may lie at most 4410 frames, a tenth of a second, after it and less than 44100 frames,
    // one second, before it. With the last sound at frame 60000, any count from 55590 up to 104099
    // passes.
    const std::size_t framesWhenDone = recording.frames();
    const Burst burst = heard(recording, loop);
    ASSERT_TRUE(burst.heard()) << "the monitor is not silent";
    EXPECT_GT(burst.length(), 0.3);
    // Speaking ended once the sound had played, not before and not long after.
    EXPECT_LE(static_cast<std::size_t>(burst.last), framesWhenDone + 4410);
    EXPECT_LT(framesWhenDone, static_cast<std::size_t>(burst.last) + 44100);
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(EspeakSpeechTest, AWordBoundaryStopEndsWithinOneWord)
{
    auto playback = std::make_shared<PulseAudioPlayback>();
    EspeakSpeechSynthesizer synthesizer(playback);
    // The same line is synthesised whole as a yardstick for word lengths and total duration. 161
    // is espeak-ng's default of 175 words a minute times 0.92, the rateFactor of the utterance
    // below.
    const auto full = EspeakEngine::shared().synthesize(longLine, "English (America)", 161, 50);
    ASSERT_TRUE(full);
    double longestWord = 0;
    // Writing i + 1 < size keeps an empty list from wrapping the unsigned size. Starts 11025
    // samples apart make a word of 0.5 seconds at 22050. The last word has no start after it and
    // is not measured.
    for (std::size_t i = 0; i + 1 < full->wordStarts.size(); ++i)
        longestWord = std::max(longestWord, (full->wordStarts[i + 1] - full->wordStarts[i]) / full->format.sampleRate);

    MonitorRecording recording("voice.monitor", folder / "word.raw");
    ASSERT_TRUE(waitUntil(loop, [&] { return recording.frames() > 0; }));
    SpeechUtterance utterance;
    utterance.text = longLine;
    utterance.voice = synthesizer.voiceForLanguage("en-us");
    utterance.rateFactor = 0.92f;
    synthesizer.speak(utterance);
    // Half a second into the speech, stop at the next word.
    ASSERT_TRUE(waitUntil(loop, [&] {
        const Burst burst = Burst::of(recording.samples());
        return burst.heard() && burst.frames > static_cast<std::size_t>(burst.first) + 22050;
    }));
    // Read just before the stop, as the point from which the remaining sound is measured.
    const std::size_t framesAtStop = recording.frames();
    synthesizer.stopSpeaking(SpeechBoundary::word);
    EXPECT_TRUE(synthesizer.isSpeaking()) << "until the word is out";
    ASSERT_TRUE(waitUntil(loop, [&] { return !synthesizer.isSpeaking(); }));

    const Burst burst = heard(recording, loop);
    // Worked out in double because the last sound may lie before the stop, which gives a negative
    // time. A last sound at frame 72050 and a stop at 50000 make 22050 / 44100 = 0.5 seconds.
    const double afterStop = (burst.last - static_cast<double>(framesAtStop)) / MonitorRecording::rate;
    EXPECT_LT(afterStop, longestWord + 0.15) << "at most the word in progress and what was handed over";
    // For a line of 5 seconds the limit is 5 * 0.92 - 0.5 = 4.1 seconds.
    EXPECT_LT(burst.length(), full->duration() * 0.92 - 0.5) << "cut well before the end";
}

TEST_F(EspeakSpeechTest, AnImmediateStopSilencesAtOnce)
{
    auto playback = std::make_shared<PulseAudioPlayback>();
    EspeakSpeechSynthesizer synthesizer(playback);
    SpeechUtterance utterance;
    utterance.text = longLine;
    synthesizer.speak(utterance);
    synthesizer.stopSpeaking(SpeechBoundary::immediate);
    // The loop has had no turn since speak(), so the state has to fall within the stop call
    // itself.
    EXPECT_FALSE(synthesizer.isSpeaking());
    // The samples coming back for the stopped utterance are dropped.
    synthesizer.speak(SpeechUtterance{"Good.", std::nullopt, 1.0f, 1.0f, 0.5f});
    // The second utterance has to run to its own end, undisturbed by the stop before it.
    ASSERT_TRUE(waitUntil(loop, [&] { return !synthesizer.isSpeaking(); }));
    EXPECT_TRUE(log.entries().empty());

}

TEST_F(EspeakSpeechTest, SpeechWithoutAServerFailsAndSaysWhy)
{
    // The program's one PulseAudio client is made afresh, for a server that is not there.
    nulva::test::ScopedEnv deadServer("PULSE_SERVER", "unix:" + (folder / "nothing").string());
    auto playback = std::make_shared<PulseAudioPlayback>();
    EspeakSpeechSynthesizer synthesizer(playback);
    synthesizer.speak(SpeechUtterance{"Good.", std::nullopt, 1.0f, 1.0f, 0.5f});
    // A failure has to end the speaking state too, or a caller waiting for the end of the speech
    // would wait for good.
    ASSERT_TRUE(waitUntil(loop, [&] { return !synthesizer.isSpeaking(); }));
    EXPECT_EQ(log.count("speech failed: Connection refused"), 1u);
}

// The library is opened at the first use, so a missing one is found only then, and refused.
TEST_F(EspeakSpeechTest, WithoutItsLibraryTheEngineSaysSoOnceAndStaysSilent)
{
    const auto engine = EspeakEngine::over("libespeak-ng-absent.so.1");
    EXPECT_FALSE(engine->isAvailable());
    EXPECT_TRUE(engine->voices().empty());
    EXPECT_FALSE(engine->synthesize("Good.", "", 175, 50));
    // Three calls met the missing library, yet there is one line in the log: the failure is
    // remembered, not reported per call.
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].level, LogLevel::error);
    EXPECT_TRUE(log.entries()[0].message.starts_with("speech engine unavailable: libespeak-ng-absent.so.1"))
        << log.entries()[0].message;
}

// espeak-ng keeps its state for the process, so the engine without data is tried in a
// process of its own.
TEST_F(EspeakSpeechTest, WithoutItsDataTheEngineSaysSoOnceAndStaysSilent)
{
    // In this style the child runs the test program afresh instead of carrying on from a fork, so
    // it does not inherit an espeak-ng that earlier tests have already initialised.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::filesystem::path empty = folder / "empty";
    std::filesystem::create_directories(empty);
    // The child's verdict travels only in its exit code, so its checks are gathered in ok instead
    // of being gtest expectations. The data path is set before the shared engine is first used.
    // The synthesizer's scope closes before the log is counted, so lines written while it is
    // destroyed count too. Exactly one entry, the engine's error, may be there, and the fake
    // playback must have been given nothing.
    EXPECT_EXIT(
        {
            setenv("ESPEAK_DATA_PATH", empty.c_str(), 1);
            CapturingLogSink childLog;
            VirtualRunLoop childLoop;
            auto fake = std::make_shared<FakeAudioPlayback>();
            bool ok = true;
            {
                EspeakSpeechSynthesizer synthesizer(fake);
                ok = ok && synthesizer.speechVoices().empty();
                synthesizer.speak(SpeechUtterance{"Good.", std::nullopt, 1.0f, 1.0f, 1.0f});
                ok = ok && waitUntil(childLoop, [&] { return !synthesizer.isSpeaking(); });
                ok = ok && !EspeakEngine::shared().synthesize("Good.", "", 175, 50);
            }
            std::size_t lines = 0;
            for (const LogEntry& entry : childLog.entries())
                lines += entry.message.starts_with("speech engine unavailable") && entry.level == LogLevel::error;
            ok = ok && lines == 1 && childLog.entries().size() == 1 && fake->cues().empty();
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace platform
