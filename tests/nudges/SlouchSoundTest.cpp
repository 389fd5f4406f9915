/*
 * Drives the slouch sound through a rig of fakes on virtual time and checks what reaches the
 * playback or the speech engine. The first test is a table: a loop applies the steps of a row in
 * order to a fresh rig and compares the running cue count and the timer after every step. The
 * later tests look closely at single cues: samples and gain, teardown, failure, clamping of the
 * volume, and the spoken cue when the voice is busy.
 */
#include <cmath>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "nudges/ChimeBuffer.h"
#include "tests/nudges/SoundRig.h"

namespace nulva {
namespace {

using platform::LogLevel;

// One step of a scenario, and the cues given so far (and whether the minute timer runs)
// once it is done.
struct Step {
    enum class Kind {
        start,
        stop,
        state,
        minutes,
        sound,
        repeat,
        quiet,
    };
    Kind kind;
    // The kind decides which alternative is held: the loop below reads it with std::get, which
    // throws if the step was built with another type. Start and stop steps carry a false that is
    // not read.
    std::variant<PostureState, bool, SlouchSoundRepeat, double> value = false;
    std::size_t cues = 0;
    bool repeating = false;
};

Step start(std::size_t cues = 0, bool repeating = false)
{
    return {Step::Kind::start, false, cues, repeating};
}
// Takes no timer argument because a stopped sound must have no timer running.
Step stop(std::size_t cues)
{
    return {Step::Kind::stop, false, cues, false};
}
Step state(PostureState value, std::size_t cues, bool repeating = false)
{
    return {Step::Kind::state, value, cues, repeating};
}
Step minutes(double count, std::size_t cues, bool repeating = false)
{
    return {Step::Kind::minutes, count, cues, repeating};
}
Step sound(bool on, std::size_t cues, bool repeating = false)
{
    return {Step::Kind::sound, on, cues, repeating};
}
Step repeat(SlouchSoundRepeat mode, std::size_t cues, bool repeating = false)
{
    return {Step::Kind::repeat, mode, cues, repeating};
}
Step quiet(bool on, std::size_t cues, bool repeating = false)
{
    return {Step::Kind::quiet, on, cues, repeating};
}

struct Scenario {
    std::string name;
    SlouchSoundRepeat mode;
    std::vector<Step> steps;
};

constexpr auto slouching = PostureState::slouching;
constexpr auto upright = PostureState::upright;
constexpr auto once = SlouchSoundRepeat::once;
constexpr auto everyMinute = SlouchSoundRepeat::everyMinute;

TEST(SlouchSoundTest, CuesFollowTheSlouchEdgesTheSettingsAndQuietTime)
{
    // Cue counts are running totals. In the third row the slouch cues at once (1), and publishing
    // the state again does not restart the minute, so two half minutes make one tick (2). Where
    // quiet time begins during a slouch, the ticks at minutes 1 and 2 pass silently while the
    // timer keeps running, and the tick at minute 3 brings the total to 2.
    const std::vector<Scenario> scenarios = {
        {"an edge into slouching cues once", once,
         {start(), state(slouching, 1), minutes(3, 1), state(upright, 1), state(slouching, 2)}},
        {"the state current at start is not an edge", once,
         {state(slouching, 0), start(), minutes(2, 0), state(upright, 0), state(slouching, 1)}},
        {"the same state published again is not a new edge", everyMinute,
         {start(), state(slouching, 1, true), state(slouching, 1, true), minutes(0.5, 1, true), minutes(0.5, 2, true)}},
        {"every minute repeats until the slouch ends, whatever it ends in", everyMinute,
         {start(), state(slouching, 1, true), minutes(1, 2, true), minutes(1, 3, true),
          state(PostureState::exercising, 3), minutes(5, 3)}},
        {"sound off at the edge: nothing, and no timer", everyMinute,
         {sound(false, 0), start(), state(slouching, 0), minutes(2, 0)}},
        {"quiet at the edge skips the cue but arms the timer; the first tick after it cues", everyMinute,
         {quiet(true, 0), start(), state(slouching, 0, true), minutes(1, 0, true), quiet(false, 0, true),
          minutes(1, 1, true)}},
        {"quiet time beginning during a slouch silences the ticks", everyMinute,
         {start(), state(slouching, 1, true), quiet(true, 1, true), minutes(2, 1, true), quiet(false, 1, true),
          minutes(1, 2, true)}},
        {"quiet at the edge in once mode: nothing at all", once,
         {quiet(true, 0), start(), state(slouching, 0), quiet(false, 0), minutes(2, 0)}},
        {"off during a slouch stops the timer; on again waits for the next slouch", everyMinute,
         {start(), state(slouching, 1, true), sound(false, 1), sound(true, 1), minutes(2, 1), state(upright, 1),
          state(slouching, 2, true)}},
        {"every minute to once during a slouch: the minutes go on until it ends", everyMinute,
         {start(), state(slouching, 1, true), repeat(once, 1, true), minutes(1, 2, true), state(upright, 2),
          state(slouching, 3), minutes(1, 3)}},
        {"once to every minute during a slouch: from the next slouch", once,
         {start(), state(slouching, 1), repeat(everyMinute, 1), minutes(1, 1), state(upright, 1),
          state(slouching, 2, true), minutes(1, 3, true)}},
        {"stop ends the timer and the watching; a second start watches once", everyMinute,
         {start(), start(), state(slouching, 1, true), stop(1), minutes(2, 1), state(upright, 1),
          state(slouching, 1), start(1), state(upright, 1), state(slouching, 2, true)}},
    };

    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        // A new rig for each scenario, so cues, settings and time do not carry over into the next.
        SoundRig rig;
        rig.settings.setSlouchSoundRepeat(scenario.mode);
        int index = 0;
        for (const Step& step : scenario.steps) {
            SCOPED_TRACE("step " + std::to_string(index++));
            switch (step.kind) {
            case Step::Kind::start:
                rig.sound.start();
                break;
            case Step::Kind::stop:
                rig.sound.stop();
                break;
            case Step::Kind::state:
                rig.state = std::get<PostureState>(step.value);
                break;
            case Step::Kind::minutes:
                // The loop counts in seconds, so half a minute advances it by 30.
                rig.loop.advance(std::get<double>(step.value) * 60);
                break;
            case Step::Kind::sound:
                rig.settings.setSlouchSound(std::get<bool>(step.value));
                break;
            case Step::Kind::repeat:
                rig.settings.setSlouchSoundRepeat(std::get<SlouchSoundRepeat>(step.value));
                break;
            case Step::Kind::quiet:
                rig.quiet(std::get<bool>(step.value));
                break;
            }
            // Lets work queued by the step run before the checks; otherwise its effect could be
            // charged to the next step.
            rig.loop.drain();
            EXPECT_EQ(rig.cues(), step.cues);
            EXPECT_EQ(rig.sound.isRepeating(), step.repeating);
        }
    }
}

// Compares the buffer handed to the output sample by sample in both channels: 15434 frames of
// silence, then the 26460 frames of the chime (44100 x 0.6).
TEST(SlouchSoundTest, TheToneIsTheLeadInThenTheChimeAtTheVolumeOfTheMoment)
{
    SoundRig rig;
    rig.settings.setSlouchSoundVolume(0.7);
    rig.sound.play();

    ASSERT_EQ(rig.cues(), 1u);
    const auto& cue = rig.playback->last();
    EXPECT_EQ(cue.format, (platform::PcmFormat{44100.0, 2}));
    // The setting is a double and the gain a float, so the expected value is narrowed the same way
    // to compare exactly.
    EXPECT_EQ(cue.gain, static_cast<float>(0.7));
    // (uint32)(44100 x 0.35): the product is 15434.999999999998.
    ASSERT_EQ(cue.frames(), 15434u + 26460u);
    const auto chime = ChimeBuffer::make();
    for (std::uint32_t channel = 0; channel < 2; ++channel) {
        const std::vector<float> samples = cue.samples(channel);
        for (std::uint32_t i = 0; i < 15434; ++i)
            ASSERT_EQ(samples[i], 0.0f) << i;
        for (std::uint32_t i = 0; i < 26460; ++i)
            ASSERT_EQ(samples[15434 + i], chime->channel(channel)[i]) << i;
    }

    // Read when called, not when made.
    rig.settings.setSlouchSoundVolume(0.2);
    rig.sound.play();
    EXPECT_EQ(rig.playback->last().gain, static_cast<float>(0.2));
}

// An output that never says the cue has played.
TEST(SlouchSoundTest, TheCueIsTornDownOneAndAHalfSecondsAfterPlayAndANewOneCutsTheOld)
{
    SoundRig rig;
    rig.sound.play();
    // The stop is due at 1.45 s: 1.449 falls just before it, and the further 0.002 takes the clock
    // to 1.451, just past it.
    rig.loop.advance(1.449);
    EXPECT_EQ(rig.playback->sounding(), 1u);
    rig.loop.advance(0.002);
    EXPECT_EQ(rig.playback->sounding(), 0u) << "0.35 + 0.6 + 0.5 s";

    // Pressed twice within 1.45 s: the first is cut, the second runs its full course.
    rig.sound.play();
    rig.loop.advance(1.0);
    rig.sound.play();
    // Index 1 is the cue just cut: index 0 was torn down above, and the new one is index 2.
    EXPECT_TRUE(rig.playback->cues()[1]->destroyed);
    EXPECT_EQ(rig.playback->sounding(), 1u);
    EXPECT_EQ(rig.playback->last().frames(), 15434u + 26460u) << "from its lead-in";
    // The cut cue would have stopped 0.45 s into the new one, so a stop left behind would show
    // here.
    rig.loop.advance(1.0);
    EXPECT_EQ(rig.playback->sounding(), 1u) << "the first cue's stop does not end the second";
    rig.loop.advance(0.451);
    EXPECT_EQ(rig.playback->sounding(), 0u);
}

TEST(SlouchSoundTest, TheCueEndsWhenTheOutputHasPlayedItAndTheStopTimeIsOnlyItsFallback)
{
    SoundRig rig;
    rig.sound.play();
    // Well short of the 1.45 s fallback, so the teardown below can come from the output's report
    // alone.
    rig.loop.advance(1.0);
    rig.playback->finish(0);
    rig.loop.drain();
    EXPECT_EQ(rig.playback->sounding(), 0u) << "drained: torn down at once";
    EXPECT_EQ(rig.loop.activeTimers(), 0u) << "no fallback stop left waiting";

    // A cut cue's late report ends nothing: the cue sounding now is another.
    rig.sound.play();
    rig.sound.play();
    // Cue 1 was cut by cue 2, so its report must not touch the one sounding; the report for cue 2
    // then ends it.
    rig.playback->finish(1);
    rig.loop.drain();
    EXPECT_EQ(rig.playback->sounding(), 1u);
    rig.playback->finish(2);
    rig.loop.drain();
    EXPECT_EQ(rig.playback->sounding(), 0u);
}

TEST(SlouchSoundTest, AFailureIsLoggedOnceKeepsNothingAndTheNextCueTriesAgain)
{
    SoundRig rig;
    // Reads the log anew at each call and keeps the lines with this prefix, so the counts below
    // are totals that other log lines do not disturb.
    auto failures = [&] {
        std::vector<platform::LogEntry> lines;
        for (const auto& entry : rig.log.entries()) {
            if (entry.message.starts_with("slouch sound failed"))
                lines.push_back(entry);
        }
        return lines;
    };

    // The failed start still takes index 0 in the list of cues, which is why the next cue is
    // addressed as 1 below.
    rig.playback->failNextStart("Connection refused");
    rig.sound.play();
    rig.loop.drain();
    ASSERT_EQ(failures().size(), 1u);
    EXPECT_EQ(failures()[0].message, "slouch sound failed: Connection refused");
    EXPECT_EQ(failures()[0].level, LogLevel::error);
    EXPECT_EQ(failures()[0].category, "posture");
    EXPECT_EQ(rig.playback->sounding(), 0u);
    EXPECT_EQ(rig.loop.activeTimers(), 0u) << "no stop left waiting";

    // The server goes away in the middle of the next cue.
    rig.sound.play();
    EXPECT_EQ(rig.playback->sounding(), 1u);
    rig.playback->fail(1, "Connection terminated");
    rig.loop.drain();
    EXPECT_EQ(failures().size(), 2u);
    EXPECT_EQ(rig.playback->sounding(), 0u);

    // A cut cue's late report is dropped.
    rig.sound.play();
    rig.sound.play();
    // Cue 2 was cut by cue 3, so neither the failure count nor the sounding cue may change.
    rig.playback->fail(2, "Connection terminated");
    rig.loop.drain();
    EXPECT_EQ(failures().size(), 2u);
    EXPECT_EQ(rig.playback->sounding(), 1u);
}

TEST(SlouchSoundTest, VolumesOutsideTheRangeAreClampedBeforeTheGain)
{
    SoundRig rig;
    // Plays through a TonePlayer of its own, bypassing the volume setting, so the clamping seen is
    // not done by the settings.
    TonePlayer tone(rig.playback);
    const struct {
        float volume;
        float gain;
    } cases[] = {
        {0.3f, 0.3f},
        {1.5f, 1.0f},
        {-0.2f, 0.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {std::numeric_limits<float>::infinity(), 1.0f},
        {-std::numeric_limits<float>::infinity(), 0.0f},
    };
    for (const auto& c : cases) {
        tone.play(ChimeBuffer::shared(), c.volume);
        // A NaN gain would fail this comparison, since NaN equals nothing, not even itself.
        EXPECT_EQ(rig.playback->last().gain, c.gain) << c.volume;
    }
}

TEST(SlouchSoundTest, TheSpokenCueSaysTheLineOnlyWhenTheVoiceIsIdle)
{
    SoundRig rig;
    rig.settings.setSlouchSoundChoice(SlouchSoundChoice::voice);
    rig.settings.setSlouchSoundVolume(0.4);
    rig.strings.use("de");
    rig.sound.start();
    // The sound was started while the state was upright, so this is an edge; the line is checked
    // with no drain and no time passing in between.
    rig.state = slouching;

    ASSERT_EQ(rig.speech->spoken().size(), 1u);
    const auto& said = rig.speech->spoken()[0];
    EXPECT_EQ(said.utterance.text, "Setz dich gerade hin.");
    EXPECT_EQ(said.utterance.volume, static_cast<float>(0.4));
    EXPECT_FLOAT_EQ(said.utterance.rateFactor, 0.92f);
    EXPECT_EQ(said.utterance.pitchMultiplier, 1.0f);
    EXPECT_EQ(rig.cues(), 0u) << "no chime";

    // Still speaking (an exercise cue's tail, say): skipped, not queued, not interrupted.
    rig.state = upright;
    rig.state = slouching;
    EXPECT_EQ(rig.speech->spoken().size(), 1u);
    EXPECT_TRUE(rig.speech->stops().empty());
    rig.speech->finishSpeaking();
    // A queued line would come out in this time, now that the voice is idle; the repeat mode is
    // once, so no timer tick can add one either.
    rig.loop.advance(5);
    EXPECT_EQ(rig.speech->spoken().size(), 1u);
}

} // namespace
} // namespace nulva
