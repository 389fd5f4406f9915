/*
 * Checks the texts, head stage, angle dial, progress, puck, buttons and finish values that the
 * player's screens show. Where a test needs a state, `at` builds one and the test then sets the
 * few fields it cares about, so no session has to run and phase, step and progress can be combined
 * freely. The fixture holds a scoped bundle of test resources and sets English before each test,
 * because many expectations are literal texts, and puts the language back afterwards. The phase
 * cases run as one parameterised test with a case per row, while the other tables are looped over
 * inside their test.
 */
#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "exercises/FinishedValues.h"
#include "exercises/PlayerControlValues.h"
#include "exercises/PlayerValues.h"
#include "platform/foundation/Bundle.h"
#include "ui/style/CurrentUILanguage.h"

namespace nulva {
namespace {

using Phase = ExerciseSession::Phase;
using Tone = PlayerValues::CueTone;
using Dial = PlayerValues::Dial;
using Axis = AngleDialAxis;

// The neck break's exercises, by index.
enum NeckBreakExercise : int {
    // The values have to follow the order of the exercises in `Routine::neckBreak()`, since they
    // are used directly as `exerciseIndex`. The enum is unscoped so that they convert to int
    // without a cast.
    lookDownUp = 0,
    turn = 1,
    sideTilt = 2,
    diagonal = 3,
    trapStretch = 4,
    chinTuck = 5,
    shoulderRolls = 6,
};

// Looks the text up at call time, so it must run inside a test, once the fixture's bundle and
// language are in place.
std::string L(const std::string& key)
{
    return platform::Bundle::main().localizedString(key);
}

// Fields not set here keep their `PlayerState` defaults. The index and step are plain ints and go
// in unchecked, which lets tests ask for exercise 9 of 7 or step 9 of 4 to see how the values
// behave past the end.
PlayerState at(int exercise, Phase phase, int step = 0)
{
    PlayerState state;
    state.routine = &Routine::neckBreak();
    state.exerciseIndex = exercise;
    state.stepIndex = step;
    state.phase = phase;
    return state;
}

class PlayerValuesTest : public ::testing::Test {
protected:
    PlayerValuesTest() { setCurrentUILanguageCode("en"); }
    // Both language settings are put back because a test may switch either one, and a German
    // setting left behind would break the English texts expected by later tests. The body runs
    // before the members are destroyed, so `bundle` still exists here.
    ~PlayerValuesTest() override
    {
        setCurrentUILanguageCode("en");
        platform::Bundle::main().setLanguage("en");
    }

    // Built before the constructor's body runs, so the resources are there by the time a test
    // looks up its first text.
    test::ScopedBundle bundle{test::buildResources()};
};

// What the coach head is told, in short.
enum class Head {
    // The stage's default pose, with no demo.
    rest,
    restWithDemo,
    // The pose of the step's own target, used for a hold that runs by the clock and so has no
    // measured head to copy.
    targetPose,
    // The pose copied from the user's measured angles.
    mirror,
};

struct PhaseCase {
    // Also serves as the generated test's name, so it has to be unique among the cases and hold
    // only letters, digits and underscores.
    std::string name;
    int exercise;
    int step;
    Phase phase;
    // Goes into `isTimedOnly`. When true, moving shows the step's cue instead of the align text, a
    // hold shows the target instead of the user, and there is no dial.
    bool clock;
    // The sign of the side being worked: a 40 degree turn has its target at -40 with side -1, and
    // a 20 degree tilt at 20 with side 1.
    double side;
    // The key of the phase line (a cue key: the step's own text).
    std::string textKey;
    Tone tone;
    Head head;
    HeadTint tint;
    bool faded;
    // Axis, the user's angle, the target angle and whether the hold is running. Empty for the
    // phases and steps that have nothing to measure.
    std::optional<Dial> dial;
};

// GoogleTest finds this by argument lookup, so it must stay in the same namespace as `PhaseCase`.
// Without it, a failure would print the raw bytes of the struct.
void PrintTo(const PhaseCase& c, std::ostream* out)
{
    *out << c.name;
}

// Takes the bundle and language setup from the fixture, so every case starts from the same English
// resources.
class PlayerPhases : public PlayerValuesTest, public ::testing::WithParamInterface<PhaseCase> {};

// The user's head, relative to the step's zero.
const HeadAttitude relative{-20, 3, -7};

// Builds the whole expected stage and compares it in one go. A field that is not set below is thus
// expected to keep its `HeadStage` default, and a new field that changes with the phase will show
// up here as a failure.
TEST_P(PlayerPhases, TextToneStageAndDialFollowThePhase)
{
    const PhaseCase& c = GetParam();
    PlayerState state = at(c.exercise, c.phase, c.step);
    state.isTimedOnly = c.clock;
    state.side = c.side;
    state.relative = relative;
    const nulva::Exercise& exercise = state.currentExercise();
    const ExerciseStep& step = state.currentStep();

    // The case stores a key instead of a text because GoogleTest builds the parameters before any
    // fixture exists, when the test resources are not there yet. An empty key means that no line
    // is shown.
    EXPECT_EQ(PlayerValues::phaseText(state), c.textKey.empty() ? "" : L(c.textKey));
    EXPECT_EQ(PlayerValues::cueTone(c.phase), c.tone);

    HeadStage expected;
    // Camera, backdrop and smoothing do not depend on the phase; tint, fading, pose and demo are
    // what the cases vary.
    expected.camera = PlayerValues::cameraForExercise(exercise.id);
    expected.backdrop = HeadBackdrop::elevated;
    expected.smoothing = 0.45;
    expected.tint = c.tint;
    expected.isFaded = c.faded;
    switch (c.head) {
    case Head::rest:
        break;
    case Head::restWithDemo:
        expected.demo = step.demoMoves(exercise.demo, c.side);
        // Without this check, an empty demo on both sides would compare equal and the case would
        // prove nothing.
        ASSERT_FALSE(expected.demo->empty());
        break;
    case Head::targetPose:
        // The pose is dereferenced unchecked, so `targetPose` may only be used for steps whose
        // target has one.
        expected.pose = *step.target.pose(c.side);
        break;
    // Pitch, roll and yaw are copied unchanged: -20, 3 and -7, the same numbers that the dials
    // show for nod, tilt and turn.
    case Head::mirror:
        expected.pose.pitch = relative.pitch;
        expected.pose.roll = relative.roll;
        expected.pose.yaw = relative.yaw;
        break;
    }
    EXPECT_EQ(PlayerValues::coachStage(state), expected);
    EXPECT_EQ(PlayerValues::angleDial(state), c.dial);
}

// A dial appears only while moving or holding with measurement, and its last value turns true in
// the hold. For `turnFollowsTheSide` the yaw of -7 is the angle and side -1 makes the target -40.
// The diagonal shows only its turn part. Chin tuck and shoulder rolls have no dial, and shoulder
// rolls keep their demo while centering, holding and done, where the other exercises drop it.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerPhases,
    ::testing::Values(
        PhaseCase{"countdown", lookDownUp, 0, Phase::countdown, false, 1, "player.phase.countdown", Tone::plain,
                  Head::restWithDemo, HeadTint::upright, false, std::nullopt},
        PhaseCase{"centering", lookDownUp, 0, Phase::centering, false, 1, "player.phase.center", Tone::plain, Head::rest,
                  HeadTint::upright, false, std::nullopt},
        PhaseCase{"movingMeasured", lookDownUp, 0, Phase::moving, false, 1, "player.phase.align", Tone::plain,
                  Head::restWithDemo, HeadTint::upright, false, Dial{Axis::nod, -20, -25, false}},
        PhaseCase{"movingByTheClock", lookDownUp, 0, Phase::moving, true, 1, "cue.lookDown", Tone::plain,
                  Head::restWithDemo, HeadTint::upright, false, std::nullopt},
        PhaseCase{"holdMirrorsTheUser", lookDownUp, 0, Phase::holding, false, 1, "player.phase.hold", Tone::good,
                  Head::mirror, HeadTint::upright, false, Dial{Axis::nod, -20, -25, true}},
        PhaseCase{"holdByTheClockShowsTheTarget", lookDownUp, 0, Phase::holding, true, 1, "player.phase.hold", Tone::good,
                  Head::targetPose, HeadTint::upright, false, std::nullopt},
        PhaseCase{"lookingUpNodsUp", lookDownUp, 1, Phase::holding, false, 1, "player.phase.hold", Tone::good,
                  Head::mirror, HeadTint::upright, false, Dial{Axis::nod, -20, 15, true}},
        PhaseCase{"turnFollowsTheSide", turn, 1, Phase::moving, false, -1, "player.phase.align", Tone::plain,
                  Head::restWithDemo, HeadTint::upright, false, Dial{Axis::turn, -7, -40, false}},
        PhaseCase{"tiltFollowsTheSide", sideTilt, 0, Phase::moving, false, 1, "player.phase.align", Tone::plain,
                  Head::restWithDemo, HeadTint::upright, false, Dial{Axis::tilt, 3, 20, false}},
        PhaseCase{"diagonalShowsItsTurn", diagonal, 0, Phase::holding, false, -1, "player.phase.hold", Tone::good,
                  Head::mirror, HeadTint::upright, false, Dial{Axis::turn, -7, -30, true}},
        PhaseCase{"diagonalByTheClock", diagonal, 0, Phase::holding, true, -1, "player.phase.hold", Tone::good,
                  Head::targetPose, HeadTint::upright, false, std::nullopt},
        PhaseCase{"levelHasNoDial", chinTuck, 0, Phase::moving, false, 1, "player.phase.align", Tone::plain,
                  Head::restWithDemo, HeadTint::upright, false, std::nullopt},
        PhaseCase{"shouldersDemoWhileCentering", shoulderRolls, 0, Phase::centering, false, 1, "player.phase.center",
                  Tone::plain, Head::restWithDemo, HeadTint::upright, false, std::nullopt},
        PhaseCase{"shouldersMoveWithTheirCue", shoulderRolls, 0, Phase::moving, false, 1, "cue.shoulderRolls",
                  Tone::plain, Head::restWithDemo, HeadTint::upright, false, std::nullopt},
        PhaseCase{"shouldersHoldTheDemo", shoulderRolls, 0, Phase::holding, false, 1, "player.phase.hold", Tone::good,
                  Head::restWithDemo, HeadTint::upright, false, std::nullopt},
        PhaseCase{"shouldersDemoWhenDone", shoulderRolls, 0, Phase::done, false, 1, "player.phase.done", Tone::good,
                  Head::restWithDemo, HeadTint::upright, false, std::nullopt},
        PhaseCase{"doneRests", turn, 0, Phase::done, false, 1, "player.phase.done", Tone::good, Head::rest,
                  HeadTint::upright, false, std::nullopt},
        PhaseCase{"waitingFadesWithTheIdleTint", turn, 0, Phase::waitingForAirPods, false, 1, "player.phase.airpods",
                  Tone::quiet, Head::rest, HeadTint::idle, true, std::nullopt},
        PhaseCase{"pausedFades", turn, 0, Phase::paused, false, 1, "player.phase.paused", Tone::quiet, Head::rest,
                  HeadTint::upright, true, std::nullopt},
        PhaseCase{"finished", shoulderRolls, 0, Phase::finished, false, 1, "", Tone::plain, Head::rest,
                  HeadTint::upright, false, std::nullopt}),
    [](const auto& info) { return info.param.name; });

// The last row is an id that no exercise has: an unknown id falls back to the front view.
TEST_F(PlayerValuesTest, CamerasByExercise)
{
    const std::vector<std::pair<std::string, HeadCamera>> cameras = {
        {"lookDownUp", HeadCamera::profile},     {"turn", HeadCamera::front},
        {"sideTilt", HeadCamera::front},         {"diagonal", HeadCamera::threeQuarter},
        {"trapStretch", HeadCamera::front},      {"chinTuck", HeadCamera::profile},
        {"shoulderRolls", HeadCamera::threeQuarter}, {"somethingNew", HeadCamera::front}};
    for (const auto& [id, camera] : cameras)
        EXPECT_EQ(PlayerValues::cameraForExercise(id), camera) << id;
}

// The number is the exercise index plus one, so side tilt at index 2 reads 3 of 7. The step of 3
// is passed to show that steps do not count.
TEST_F(PlayerValuesTest, SubtitleCountsExercisesUntilTheEnd)
{
    for (const Phase phase : {Phase::countdown, Phase::moving, Phase::holding, Phase::done, Phase::paused})
        EXPECT_EQ(PlayerValues::subtitle(at(sideTilt, phase, 3)), "Exercise 3 of 7");
    // A finished session has no subtitle at all, which differs from an empty one.
    EXPECT_EQ(PlayerValues::subtitle(at(shoulderRolls, Phase::finished)), std::nullopt);
    EXPECT_EQ(PlayerValues::subtitle(at(9, Phase::moving)), "Exercise 7 of 7") << "past the end: the last";
}

// The disclaimer takes the footer only during the countdown of the first exercise. The countdown
// of a later exercise already names the one that follows, and the last exercise, or an index past
// it, has nothing to name.
TEST_F(PlayerValuesTest, FooterDisclaimerFirstThenTheNextExercise)
{
    using Kind = PlayerValues::Footer::Kind;
    const struct {
        int exercise;
        Phase phase;
        PlayerValues::Footer footer;
    } rows[] = {
        {lookDownUp, Phase::countdown, {Kind::disclaimer, L("player.disclaimer")}},
        {lookDownUp, Phase::moving, {Kind::next, "Next: Turn your head"}},
        {turn, Phase::countdown, {Kind::next, "Next: Side tilt"}},
        {chinTuck, Phase::done, {Kind::next, "Next: Shoulder rolls"}},
        {shoulderRolls, Phase::countdown, {Kind::none, ""}},
        {9, Phase::moving, {Kind::none, ""}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(PlayerValues::footer(at(row.exercise, row.phase)), row.footer) << row.exercise;
    EXPECT_EQ(PlayerValues::nextExercise(at(9, Phase::moving)), nullptr);
    EXPECT_EQ(PlayerValues::coachStage(at(9, Phase::moving)).camera, HeadCamera::threeQuarter)
        << "past the end: the last exercise's view";
}

// Segment i belongs to exercise i. Exercises before the current one are full, and the current one
// is filled by completed steps over all its steps.
TEST_F(PlayerValuesTest, ProgressFillsByExerciseAndStep)
{
    // Side tilt has 4 steps.
    const struct {
        int exercise;
        int step;
        Phase phase;
        // A step counts only once it is done: holding step 1 of side tilt leaves one of four
        // complete, so 0.25, and done makes it 0.5. Step 9 of the turn is past its end and gives a
        // full segment, not more than 1.
        std::vector<double> fills; // segments 1 to 4
    } rows[] = {
        {lookDownUp, 0, Phase::countdown, {0, 0, 0, 0}},
        {sideTilt, 0, Phase::moving, {1, 1, 0, 0}},
        {sideTilt, 1, Phase::holding, {1, 1, 0.25, 0}},
        {sideTilt, 1, Phase::done, {1, 1, 0.5, 0}},
        {sideTilt, 3, Phase::done, {1, 1, 1, 0}},
        {shoulderRolls, 0, Phase::finished, {1, 1, 1, 1}},
        {turn, 9, Phase::done, {1, 1, 0, 0}},
    };
    for (const auto& row : rows) {
        const PlayerState state = at(row.exercise, row.phase, row.step);
        for (int i = 0; i < 4; ++i)
            EXPECT_DOUBLE_EQ(PlayerControlValues::progressFill(state, i), row.fills[std::size_t(i)])
                << "exercise " << row.exercise << " step " << row.step << " segment " << i;
    }
    PlayerState state = at(sideTilt, Phase::moving);
    // The label counts moves from `repsDone` and does not derive them from the exercise and step;
    // 21 is the total for the routine.
    state.repsDone = 9;
    EXPECT_EQ(PlayerControlValues::progressLabel(state), "9 of 21 moves done");
}

// Takes the progress from 0 to 1 and the hold's length, and rounds the rest up: half of 15 s
// leaves 7.5, shown as 8. The result does not drop below 1, even at full progress or when the
// progress is not a number.
TEST_F(PlayerValuesTest, SecondsLeftOfAHold)
{
    EXPECT_EQ(PlayerControlValues::secondsLeft(0.9, 3), 1);
    EXPECT_EQ(PlayerControlValues::secondsLeft(0.0, 3), 3);
    EXPECT_EQ(PlayerControlValues::secondsLeft(1.0, 3), 1);
    // A third of a 3 s hold measured from uptimes: a plain ceil says 3.
    const double third = 0.9999999999999858 / 3;
    // Proves that the sample really triggers the rounding problem: the rest comes out a hair above
    // 2, so a plain ceil gives 3. If it did not, the next check would pass without testing
    // anything.
    ASSERT_EQ(std::ceil((1 - third) * 3), 3);
    EXPECT_EQ(PlayerControlValues::secondsLeft(third, 3), 2);
    EXPECT_EQ(PlayerControlValues::secondsLeft(0.5, 15), 8);
    EXPECT_EQ(PlayerControlValues::secondsLeft(std::nan(""), 3), 1);
}

// Two rows share the moving phase: one has the arrow of its own exercise, the other an index past
// the end, which gets the last exercise's symbol.
TEST_F(PlayerValuesTest, PuckByPhase)
{
    using Kind = PlayerControlValues::PuckContent::Kind;
    const struct {
        Phase phase;
        int exercise;
        bool gradient;
        bool ring;
        Kind kind;
        std::string text;
        double size;
        bool bold;
        // Empty on the gradient pucks and on the finished one, which has no content to color.
        std::optional<ThemeColor> color;
        // Filled only where the puck shows a number; the symbol pucks have an empty label.
        std::string label;
        std::string identifier;
    } rows[] = {
        {Phase::countdown, lookDownUp, true, false, Kind::number, "2", 26, true, std::nullopt, "Get ready 2",
         "player.countdown"},
        {Phase::centering, lookDownUp, false, true, Kind::symbol, "scope", 18, false, ThemeColor::secondaryText, "",
         "player.puck"},
        {Phase::moving, diagonal, false, true, Kind::symbol, "arrow.down.left", 18, false, ThemeColor::primaryText, "",
         "player.puck"},
        {Phase::moving, 9, false, true, Kind::symbol, "arrow.triangle.2.circlepath", 18, false,
         ThemeColor::primaryText, "", "player.puck"},
        {Phase::holding, lookDownUp, false, true, Kind::number, "2", 20, true, ThemeColor::accent, "Hold 2",
         "player.puck"},
        {Phase::done, lookDownUp, true, false, Kind::symbol, "checkmark", 22, true, std::nullopt, "", "player.puck"},
        {Phase::waitingForAirPods, lookDownUp, false, false, Kind::symbol, "airpods", 18, false,
         ThemeColor::secondaryText, "", "player.puck"},
        {Phase::paused, lookDownUp, false, false, Kind::symbol, "pause.fill", 18, false, ThemeColor::secondaryText, "",
         "player.puck"},
        {Phase::finished, lookDownUp, false, false, Kind::none, "", 0, false, std::nullopt, "", "player.puck"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(toString(row.phase));
        PlayerState state = at(row.exercise, row.phase);
        // Both numbers are set for every row, but only the countdown and the hold show them. The
        // countdown shows its 2 directly, while the hold has 1.5 s left of 3, which rounds up to
        // 2.
        state.countdownRemaining = 2;
        state.holdProgress = 0.5; // of 3 s
        const auto puck = PlayerControlValues::puck(state);
        EXPECT_EQ(puck.gradient, row.gradient);
        EXPECT_EQ(puck.ring, row.ring);
        EXPECT_EQ(puck.content.kind, row.kind);
        EXPECT_EQ(puck.content.text, row.text);
        EXPECT_EQ(puck.content.size, row.size);
        EXPECT_EQ(puck.content.bold, row.bold);
        EXPECT_EQ(puck.content.color, row.color);
        // Only the number in the hold asks for digits of equal width; the countdown's number does
        // not.
        EXPECT_EQ(puck.content.monospacedDigits, row.phase == Phase::holding);
        EXPECT_EQ(puck.label, row.label);
        EXPECT_EQ(puck.identifier, row.identifier);
    }
}

// Covers what changes with the phase and the voice setting, and that identifiers and sizes stay
// the same throughout.
TEST_F(PlayerValuesTest, ControlsBySessionAndVoice)
{
    const struct {
        Phase phase;
        bool voiceOn;
        // The tooltip says what a press will do and the value says what is set now, so they read
        // as opposites: with the voice on, the value is On and the tooltip offers to turn it off.
        std::string voiceSymbol, tooltip, value;
        std::string pauseSymbol, pauseCaption;
        std::string skipCaption;
    } rows[] = {
        {Phase::countdown, true, "speaker.wave.2.fill", "Turn voice guidance off", "On", "pause.fill", "Pause",
         "Start now"},
        {Phase::holding, false, "speaker.slash.fill", "Turn voice guidance on", "Off", "pause.fill", "Pause", "Skip"},
        {Phase::paused, true, "speaker.wave.2.fill", "Turn voice guidance off", "On", "play.fill", "Resume", "Skip"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(toString(row.phase));
        PlayerState state = at(turn, row.phase);
        state.voiceOn = row.voiceOn;
        const auto controls = PlayerControlValues::controls(state);
        // The order is fixed: voice, then pause, then skip. The tests reach the controls by
        // position.
        EXPECT_EQ(controls[0].identifier, "player.voice");
        EXPECT_EQ(controls[0].symbol, row.voiceSymbol);
        EXPECT_EQ(controls[0].caption, "Voice");
        EXPECT_EQ(controls[0].tooltip, row.tooltip);
        EXPECT_EQ(controls[0].value, row.value);
        EXPECT_EQ(controls[0].size, 38);
        EXPECT_FALSE(controls[0].prominent);
        EXPECT_EQ(controls[1].identifier, "player.pause") << "in both states";
        EXPECT_EQ(controls[1].symbol, row.pauseSymbol);
        EXPECT_EQ(controls[1].caption, row.pauseCaption);
        EXPECT_EQ(controls[1].size, 52);
        EXPECT_TRUE(controls[1].prominent);
        EXPECT_EQ(controls[2].identifier, "player.skip");
        EXPECT_EQ(controls[2].symbol, "forward.end.fill");
        EXPECT_EQ(controls[2].caption, row.skipCaption);
        EXPECT_EQ(controls[2].size, 38);
    }
}

// Time is cut down to whole minutes, with one minute as the least: 59 s and 119 s both give 1 min.
// 3725 s is 1 hr, 2 min and 5 s, and the seconds are dropped. A full hour leaves out its zero
// minutes.
TEST_F(PlayerValuesTest, ActiveTimeInTheInterfaceLanguage)
{
    const double seconds[] = {59, 61, 119, 3599, 3600, 3725};
    const struct {
        std::string code;
        std::vector<std::string> texts;
    } rows[] = {
        {"en", {"1 min", "1 min", "1 min", "59 min", "1 hr", "1 hr, 2 min"}},
        {"de", {"1 Min.", "1 Min.", "1 Min.", "59 Min.", "1 Std.", "1 Std., 2 Min."}},
    };
    for (const auto& row : rows) {
        // Only the language code changes here and the bundle stays as it was, so the units have to
        // follow the interface language by themselves.
        setCurrentUILanguageCode(row.code);
        for (std::size_t i = 0; i < std::size(seconds); ++i)
            EXPECT_EQ(FinishedValues::activeTime(seconds[i]), row.texts[i]) << row.code << " " << seconds[i];
    }
    setCurrentUILanguageCode("de");
    // The summary is a translated sentence around the time, so the bundle is switched too. The
    // fixture's destructor sets both back to English.
    platform::Bundle::main().setLanguage("de");
    PlayerState state = at(shoulderRolls, Phase::finished);
    state.exercisesFinished = 6;
    state.elapsed = 3725.9;
    EXPECT_EQ(FinishedValues::summary(state), "Abgeschlossene Übungen: 6 · 1 Std., 2 Min.");
    EXPECT_EQ(FinishedValues::activeTime(std::nan("")), "1 Min.");
}

TEST_F(PlayerValuesTest, LoadCardOnlyWhenTheLoadFell)
{
    using Card = FinishedValues::LoadCard;
    const struct {
        double before;
        std::optional<double> after;
        std::optional<Card> card;
    } rows[] = {
        {0.5, 0.4901, std::nullopt},
        {0.5, 0.49, Card{"50%", "49%", ThemeColor::loadBuilding, ThemeColor::loadBuilding,
                         "Neck load went from 50% to 49%"}},
        {0.3, 0.29, Card{"30%", "29%", ThemeColor::loadFresh, ThemeColor::loadFresh, "Neck load went from 30% to 29%"}},
        {0.5, std::nullopt, std::nullopt},
        {0.4, 0.6, std::nullopt},
        {1.2, 0.7, Card{"100%", "70%", ThemeColor::loadSore, ThemeColor::loadTired, "Neck load went from 100% to 70%"}},
        {std::nan(""), 0.2, std::nullopt},
        {0.5, INFINITY, std::nullopt},
    };
    for (const auto& row : rows)
        EXPECT_EQ(FinishedValues::loadCard(row.before, row.after), row.card) << row.before;

    // Each band includes its lower limit: 0.3499 is still fresh and 0.35 is already building.
    // Loads above 1 stay in the top band.
    const std::vector<std::pair<double, ThemeColor>> bands = {
        {0.0, ThemeColor::loadFresh},  {0.3499, ThemeColor::loadFresh}, {0.35, ThemeColor::loadBuilding},
        {0.65, ThemeColor::loadTired}, {0.9, ThemeColor::loadSore},     {1.2, ThemeColor::loadSore}};
    for (const auto& [load, color] : bands)
        EXPECT_EQ(FinishedValues::bandColor(load), color) << load;
}

// The stage itself rests at zero and the nod is carried by the demo alone: down to a pitch of -9,
// then back to zero. Negative pitch is down, as in the look down step. The smoothing is much lower
// than the 0.45 of the coach stage.
TEST_F(PlayerValuesTest, TheCelebrationNodsOnce)
{
    const HeadStage stage = FinishedValues::celebrationStage();
    EXPECT_EQ(stage.camera, HeadCamera::threeQuarter);
    EXPECT_EQ(stage.backdrop, HeadBackdrop::elevated);
    EXPECT_EQ(stage.tint, HeadTint::upright);
    EXPECT_FALSE(stage.isFaded);
    EXPECT_EQ(stage.smoothing, 0.08);
    EXPECT_EQ(stage.pose, HeadPose::zero());
    HeadPose nod;
    nod.pitch = -9;
    EXPECT_EQ(stage.demo, (std::vector<CoachMove>{{nod, 0.45, 0.1}, {HeadPose::zero(), 0.5, 1.6}}));
}

} // namespace
} // namespace nulva
