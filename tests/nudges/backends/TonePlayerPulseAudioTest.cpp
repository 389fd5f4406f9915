/*
 * Plays the chime through a real PulseAudio client and judges each cue by what it leaves behind:
 * error lines in the captured log when it fails, and a recording of a null sink's monitor when it
 * sounds. Work is pumped by waitUntil on a virtual loop whose clock moves only when a test
 * advances it. The first test depends on the server having no sink when it begins, since it loads
 * one halfway through; the second swaps the server's address for a dead one.
 */
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "nudges/ChimeBuffer.h"
#include "nudges/TonePlayer.h"
#include "platform/audio/PulseAudioPlayback.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "tests/support/WaitUntil.h"
#include "tests/nudges/backends/WholeChime.h"
#include "tests/platform/backends/MonitorRecording.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

// Runs under backend_env.py pulseaudio: a private server that starts without sinks.

namespace nulva {
namespace {

using platform::Burst;
using test::waitUntil;

class TonePlayerPulseAudioTest : public testing::Test {
protected:
    std::size_t failureLines() const
    {
        // Prefix and level must both match, so the same text logged below error is not counted.
        std::size_t lines = 0;
        for (const auto& entry : log.entries())
            lines += entry.message.starts_with("slouch sound failed: ") && entry.level == platform::LogLevel::error;
        return lines;
    }

    platform::VirtualRunLoop loop;
    platform::CapturingLogSink log;
    test::TempFolder folder;
};

TEST_F(TonePlayerPulseAudioTest, WithoutASinkEachCueFailsOnceThenTheChimeIsHeardWhole)
{
    TonePlayer tone(std::make_shared<platform::PulseAudioPlayback>());
    tone.play(ChimeBuffer::shared(), 0.5f);
    ASSERT_TRUE(waitUntil(loop, [&] { return failureLines() == 1; }));
    EXPECT_FALSE(tone.isSounding()) << "nothing kept";
    tone.play(ChimeBuffer::shared(), 0.5f);
    ASSERT_TRUE(waitUntil(loop, [&] { return failureLines() == 2; })) << "the next cue tries again";

    // The sink becomes the default because the player is given no sink name. The shell returns 0
    // only if both commands succeed.
    ASSERT_EQ(std::system("pactl load-module module-null-sink sink_name=chime format=float32le rate=44100 channels=2 "
                          ">/dev/null && pactl set-default-sink chime"),
              0);
    platform::MonitorRecording recording("chime.monitor", folder / "chime.raw");
    // The recorder has to be running before the cue, or the chime's beginning could be missed.
    ASSERT_TRUE(waitUntil(loop, [&] { return recording.frames() > 0; }));
    tone.play(ChimeBuffer::shared(), 0.5f);
    ASSERT_TRUE(waitUntil(loop, [&] {
        // The chime counts as over once more than 22050 frames follow burst.last, half a second at
        // the sink's 44100 Hz: a last of 30000 needs over 52050 frames.
        const Burst burst = Burst::of(recording.samples());
        return burst.heard() && burst.frames > static_cast<std::size_t>(burst.last) + 22050;
    }));
    // The virtual clock stands still, so only the server's word that all was played ends it.
    EXPECT_TRUE(waitUntil(loop, [&] { return !tone.isSounding(); })) << "the cue ends once drained";
    recording.stop();

    EXPECT_TRUE(test::isWholeChimeAtHalfVolume(Burst::of(recording.samples())));
    EXPECT_EQ(failureLines(), 2u);
}

TEST_F(TonePlayerPulseAudioTest, ADeadServerGivesOneFailureLine)
{
    test::ScopedEnv deadServer("PULSE_SERVER", "unix:" + (folder / "gone").string());
    TonePlayer tone(std::make_shared<platform::PulseAudioPlayback>());
    tone.play(ChimeBuffer::shared(), 0.5f);
    ASSERT_TRUE(waitUntil(loop, [&] { return failureLines() > 0; }));
    // Two more virtual seconds let a timed retry or repeated report show up as a second line.
    loop.advance(2.0);
    EXPECT_EQ(failureLines(), 1u);
    EXPECT_TRUE(log.contains("slouch sound failed: Connection refused"));
    EXPECT_FALSE(tone.isSounding());
}

} // namespace
} // namespace nulva
