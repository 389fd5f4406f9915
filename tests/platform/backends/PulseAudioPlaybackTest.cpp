/*
 * Plays generated tones into a null sink and compares what each cue reports with what the sink's
 * monitor recorded. The sink is loaded once for the suite, while each test has its own loop and
 * playback and gathers the callbacks in an Outcome. Tests wait for committedFrames() to rise above
 * zero before they act on a cue, so that it is under way. Their order matters: the one that shuts
 * the server down has to come after those that need it.
 */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/audio/PulseAudioOutputDevices.h"
#include "platform/audio/PulseAudioPlayback.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "tests/support/WaitUntil.h"
#include "tests/platform/backends/MonitorRecording.h"
#include "tests/platform/backends/ThreadCount.h"
#include "tests/support/TempFolder.h"

// Runs under backend_env.py pulseaudio: a private server without sinks. The last test ends
// the server.

namespace platform {
namespace {

using nulva::test::waitUntil;

int runPactl(const std::string& arguments)
{
    return std::system(("pactl " + arguments + " >/dev/null").c_str());
}

// What a cue reported.
struct Outcome {
    int finished = 0;
    std::vector<std::string> failures;

    // The callbacks capture this object's address, so an Outcome must not move and must outlive
    // the cue's reports; the tests declare it before the cue.
    AudioCueEvents events()
    {
        return {[this] { ++finished; }, [this](const std::string& reason) { failures.push_back(reason); }};
    }
    int reports() const { return finished + static_cast<int>(failures.size()); }
};

// Both channels get the same 440 Hz sine with a peak of 0.8, so any difference between them in a
// recording arose during playback. A tone of 3 s has 132300 frames.
std::shared_ptr<const PcmBuffer> tone(double seconds)
{
    auto buffer = std::make_shared<PcmBuffer>(PcmFormat{44100.0, 2}, static_cast<std::uint32_t>(44100 * seconds));
    for (std::uint32_t c = 0; c < 2; ++c) {
        auto samples = buffer->channel(c);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<float>(0.8 * std::sin(2 * std::numbers::pi * 440.0 * i / 44100.0));
    }
    return buffer;
}

class PulseAudioPlaybackTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The sink has the same sample format, rate and channel count as the recorder, so the
        // monitor needs no conversion that could alter the measured peak and length.
        ASSERT_EQ(runPactl("load-module module-null-sink sink_name=cues format=float32le rate=44100 channels=2"), 0);
        ASSERT_EQ(runPactl("set-default-sink cues"), 0);
    }

    VirtualRunLoop loop;
    PulseAudioPlayback playback;
    nulva::test::TempFolder folder;
};

TEST_F(PulseAudioPlaybackTest, ACueCutAtAFrameEndsThereAtItsGain)
{
    MonitorRecording recording("cues.monitor", folder / "monitor.raw");
    // Playback starts only once the recorder has written data, or the beginning of the tone could
    // be missing from the measured length.
    ASSERT_TRUE(waitUntil(loop, [&] { return recording.frames() > 0; })) << "parec records";

    Outcome outcome;
    auto cue = playback.play({tone(3.0)}, 0.5f, outcome.events());
    ASSERT_TRUE(waitUntil(loop, [&] { return cue->committedFrames() > 0; }));
    // Puts the cut 22050 frames, half a second, past what is already committed: with 4410
    // committed, the end is frame 26460, or 0.6 s.
    const std::uint64_t end = cue->committedFrames() + 22050;
    cue->endAt(end);
    ASSERT_TRUE(waitUntil(loop, [&] { return outcome.reports() > 0; }));
    EXPECT_EQ(outcome.finished, 1);
    EXPECT_TRUE(outcome.failures.empty());

    ASSERT_TRUE(waitUntil(loop, [&] {
        const Burst burst = Burst::of(recording.samples());
        // Waits for 13230 frames, 0.3 s, of quiet after the last audible frame, so a recording
        // that merely lags behind is not taken for the end of the cue.
        return burst.heard() && burst.frames > static_cast<std::size_t>(burst.last) + 13230;
    }));
    recording.stop();
    const Burst burst = Burst::of(recording.samples());
    EXPECT_NEAR(burst.length(), end / 44100.0, 0.01);
    EXPECT_NEAR(burst.peak[0], 0.4f, 0.4f * 0.02f) << "0.8 at a gain of 0.5";
    EXPECT_LT(burst.channelDifference, 1e-6f);

    // Whatever happens to the stream now, the cue reported its end once.
    cue.reset();
    loop.drain();
    EXPECT_EQ(outcome.reports(), 1);
}

// How many connections this program holds to the server.
int ownClients()
{
    // grep -c prints 0 when nothing matches, so no connection is told apart from -1, a count that
    // could not be had.
    const std::string command = "pactl list short clients | grep -c platform_backend";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    int count = -1;
    if (std::fscanf(pipe, "%d", &count) != 1)
        count = -1;
    ::pclose(pipe);
    return count;
}

TEST_F(PulseAudioPlaybackTest, CuesAndTheOutputWatchShareOneThreadAndOneConnection)
{
    // Counted before the output watch and the cues exist, so the one added thread has to serve all
    // of them.
    const int threadsBefore = threadCount();
    PulseAudioOutputDevices devices;
    ASSERT_TRUE(waitUntil(loop, [&] { return devices.defaultOutputDevice().has_value(); }));
    Outcome first;
    Outcome second;
    auto one = playback.play({tone(0.2)}, 0.5f, first.events());
    auto two = playback.play({tone(0.2)}, 0.5f, second.events());
    ASSERT_TRUE(waitUntil(loop, [&] { return one->committedFrames() > 0 && two->committedFrames() > 0; }));
    EXPECT_EQ(threadCount(), threadsBefore + 1) << "libpulse's one thread";
    EXPECT_EQ(ownClients(), 1);
    ASSERT_TRUE(waitUntil(loop, [&] { return first.reports() > 0 && second.reports() > 0; }));
    EXPECT_EQ(first.finished, 1);
    EXPECT_EQ(second.finished, 1);
}

TEST_F(PulseAudioPlaybackTest, AServerGoingAwayMidCueEndsTheCueWithOneFailure)
{
    Outcome outcome;
    // Five seconds of tone leave time to end the server before the cue could finish by itself.
    auto cue = playback.play({tone(5.0)}, 0.5f, outcome.events());
    ASSERT_TRUE(waitUntil(loop, [&] { return cue->committedFrames() > 0; }));
    ASSERT_EQ(runPactl("exit"), 0);
    ASSERT_TRUE(waitUntil(loop, [&] { return outcome.reports() > 0; }));
    EXPECT_EQ(outcome.failures.size(), 1u);
    EXPECT_EQ(outcome.finished, 0);

    // A later cue fails on its own, and dropping both is safe.
    Outcome later;
    auto next = playback.play({tone(0.1)}, 0.5f, later.events());
    ASSERT_TRUE(waitUntil(loop, [&] { return later.reports() > 0; }));
    EXPECT_EQ(later.failures.size(), 1u);
    cue.reset();
    next.reset();
    // Runs whatever is still queued after both cues are gone, so a second report from the first
    // cue would be counted.
    loop.drain();
    EXPECT_EQ(outcome.reports(), 1);
}

} // namespace
} // namespace platform
