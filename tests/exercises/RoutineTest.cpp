/*
 * Checks the built-in neck-break routine and the small types it is made of. The routine is
 * compared step by step with a table written out here, and its text keys are looked up in the
 * string tables of six languages. The other tests make steps of their own to pin down the rules:
 * how long a routine is said to take, how steps repeat and compare, which head pose a target asks
 * for on a given side, and which moves a demonstration shows.
 */
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "TestSupport.h"
#include "exercises/Routine.h"

namespace nulva {
namespace {

using Kind = StepTarget::Kind;
using Side = StepTarget::Side;

struct Row {
    StepTarget target;
    double hold;
    const char* cue;
};

TEST(RoutineTest, TheNeckBreakIsTheTableInOrder)
{
    const Routine& routine = Routine::neckBreak();
    EXPECT_EQ(&routine, &Routine::neckBreak()) << "built once";
    EXPECT_EQ(routine.id, "neckBreak");
    EXPECT_EQ(routine.symbol, "figure.cooldown");
    EXPECT_EQ(routine.titleKey(), "routine.neckBreak.title");

    const auto down = StepTarget::down(25);
    const auto up = StepTarget::up(15);
    const auto turn = StepTarget::turn(40, Side::either);
    const auto turnBack = StepTarget::turn(40, Side::opposite);
    const auto tilt = StepTarget::tilt(20, Side::either);
    const auto tiltBack = StepTarget::tilt(20, Side::opposite);
    const auto diagonal = StepTarget::diagonal(30, 20, Side::either);
    const auto diagonalBack = StepTarget::diagonal(30, 20, Side::opposite);
    const auto level = StepTarget::level();
    const struct {
        const char* id;
        Exercise::Demo demo;
        const char* symbol;
        std::vector<Row> steps;
    } expected[] = {
        {"lookDownUp", Exercise::Demo::front, "arrow.up.and.down",
            {{down, 3, "cue.lookDown"}, {up, 3, "cue.lookUp"}, {down, 3, "cue.lookDown"}, {up, 3, "cue.lookUp"}}},
        {"turn", Exercise::Demo::front, "arrow.left.arrow.right",
            {{turn, 3, "cue.turn"}, {turnBack, 3, "cue.turnOther"}, {turn, 3, "cue.turn"},
                {turnBack, 3, "cue.turnOther"}}},
        {"sideTilt", Exercise::Demo::front, "arrow.left.and.right.righttriangle.left.righttriangle.right",
            {{tilt, 4, "cue.tilt"}, {tiltBack, 4, "cue.tiltOther"}, {tilt, 4, "cue.tilt"},
                {tiltBack, 4, "cue.tiltOther"}}},
        {"diagonal", Exercise::Demo::front, "arrow.down.left",
            {{diagonal, 5, "cue.diagonal"}, {diagonalBack, 5, "cue.diagonalOther"}}},
        {"trapStretch", Exercise::Demo::front, "figure.flexibility",
            {{tilt, 15, "cue.stretch"}, {tiltBack, 15, "cue.stretchOther"}}},
        {"chinTuck", Exercise::Demo::profile, "arrow.left.to.line",
            {{level, 3, "cue.chinTuck"}, {level, 3, "cue.chinTuck"}, {level, 3, "cue.chinTuck"},
                {level, 3, "cue.chinTuck"}}},
        {"shoulderRolls", Exercise::Demo::shoulders, "arrow.triangle.2.circlepath",
            {{StepTarget::timed(), 15, "cue.shoulderRolls"}}},
    };

    // The sizes are asserted, not just expected: the loops use one index for the routine and the
    // table, so a routine of another length has to end the test before an element out of range is
    // read.
    ASSERT_EQ(routine.exercises.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const Exercise& exercise = routine.exercises[i];
        SCOPED_TRACE(exercise.id);
        EXPECT_EQ(exercise.id, expected[i].id);
        EXPECT_EQ(exercise.demo, expected[i].demo);
        EXPECT_EQ(exercise.symbol, expected[i].symbol);
        EXPECT_EQ(exercise.titleKey(), "exercise." + exercise.id + ".title");
        EXPECT_EQ(exercise.instructionKey(), "exercise." + exercise.id + ".instruction");
        ASSERT_EQ(exercise.steps.size(), expected[i].steps.size());
        for (std::size_t s = 0; s < exercise.steps.size(); ++s) {
            const ExerciseStep& step = exercise.steps[s];
            const Row& row = expected[i].steps[s];
            EXPECT_EQ(step.target, row.target) << "step " << s << " " << step.target.description();
            EXPECT_EQ(step.hold, row.hold) << "step " << s;
            EXPECT_EQ(step.cueKey, row.cue) << "step " << s;
        }
    }
    // 4 + 4 + 4 + 2 + 2 + 4 + 1: repetitions count one by one, so down and up done twice makes
    // four steps.
    EXPECT_EQ(routine.stepCount(), 21);
}

TEST(RoutineTest, EstimatedMinutesRoundHalvesUpAndNeverShowLessThanOne)
{
    // The holds add up to 107 s; the other 63 s are 3 s for each of the 21 steps. 170 / 60 is
    // 2.83, which rounds to 3.
    EXPECT_EQ(Routine::neckBreak().estimatedMinutes(), 3) << "170 s";

    // One exercise with a timed step for each hold. The total is the holds plus 3 s a step, so
    // {27, 27, 27} gives 81 + 9 = 90 s, the same as the single {87}.
    auto routineOf = [](std::vector<double> holds) {
        Exercise exercise{"x", {}, Exercise::Demo::front, "s"};
        for (double hold : holds)
            exercise.steps.push_back(ExerciseStep{StepTarget::timed(), hold, "cue.x"});
        return Routine{"r", {exercise}, "s"};
    };
    const struct {
        std::vector<double> holds;
        int minutes;
    } cases[] = {
        {{26}, 1},         // 29 s
        {{87}, 2},         // 90 s: 1.5 rounds up
        {{86}, 1},         // 89 s
        {{0}, 1},          // 3 s
        {{27, 27, 27}, 2}, // 90 s over three steps
    };
    for (const auto& c : cases)
        EXPECT_EQ(routineOf(c.holds).estimatedMinutes(), c.minutes) << c.holds.size() << " steps, first " << c.holds[0];
}

TEST(RoutineTest, RepeatStepsAndTargetEquality)
{
    const ExerciseStep a{StepTarget::down(25), 3, "cue.lookDown"};
    const ExerciseStep b{StepTarget::up(15), 3, "cue.lookUp"};
    // No repetitions give an empty list even when steps are passed. Otherwise the whole list is
    // gone through each time: a, b, a, b and not a, a, b, b.
    EXPECT_TRUE(repeatSteps(0, {a, b}).empty());
    EXPECT_EQ(repeatSteps(2, {a, b}), (std::vector<ExerciseStep>{a, b, a, b}));
    EXPECT_EQ(repeatSteps(1, {}), std::vector<ExerciseStep>{});

    EXPECT_NE(StepTarget::tilt(20, Side::either), StepTarget::tilt(20, Side::opposite));
    // Equality takes in the kind, the angles and the side. Here the angle and side match and only
    // the kind differs; in the next line kind and side match, but the swapped angles make another
    // target.
    EXPECT_NE(StepTarget::tilt(20, Side::either), StepTarget::turn(20, Side::either));
    EXPECT_NE(StepTarget::diagonal(30, 20, Side::either), StepTarget::diagonal(20, 30, Side::either));
    EXPECT_EQ(StepTarget::level(), StepTarget::level());
    EXPECT_NE(StepTarget::level(), StepTarget::timed());
}

TEST(RoutineTest, PoseUsesTheSideSignGivenNeverTheStepsSide)
{
    auto pose = [](double pitch, double roll, double yaw, double tuck = 0) {
        return std::optional<HeadPose>(HeadPose{pitch, roll, yaw, tuck, 0, std::nullopt});
    };
    // The sign passed in alone decides the way to turn: the same opposite turn gives yaw -40 with
    // -1 and 40 with 1. Down and up ignore it. A diagonal's first angle is the turn and its second
    // the way down, so diagonal(30, 20) at -1 is yaw -30 and pitch -20.
    const struct {
        StepTarget target;
        double sign;
        std::optional<HeadPose> expected;
    } cases[] = {
        {StepTarget::down(25), -1, pose(-25, 0, 0)},
        {StepTarget::up(15), -1, pose(15, 0, 0)},
        {StepTarget::tilt(20, Side::either), -1, pose(0, -20, 0)},
        {StepTarget::tilt(20, Side::opposite), 1, pose(0, 20, 0)},
        {StepTarget::turn(40, Side::opposite), -1, pose(0, 0, -40)},
        {StepTarget::turn(40, Side::opposite), 1, pose(0, 0, 40)},
        {StepTarget::diagonal(30, 20, Side::opposite), -1, pose(-20, 0, -30)},
        {StepTarget::level(), -1, pose(0, 0, 0, 1)},
        {StepTarget::timed(), 1, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.target.pose(c.sign), c.expected) << c.target.description() << " sign " << c.sign;
}

TEST(RoutineTest, DemoMovesGoToTheTargetAndBackOrRollTheShoulders)
{
    HeadPose tucked;
    tucked.tuck = 1;
    HeadPose rolling;
    rolling.shoulderRoll = 0.0;
    const ExerciseStep chinTuck{StepTarget::level(), 3, "cue.chinTuck"};
    // The head goes out in 1.1 s, stays for 0.6 of the step's hold and comes back upright in 0.9
    // s. The expected hold is written as a product because 0.6 * 3 in doubles need not be the very
    // number 1.8.
    EXPECT_EQ(chinTuck.demoMoves(ExerciseDemo::profile, 1),
        (std::vector<CoachMove>{{tucked, 1.1, 0.6 * 3}, {HeadPose::zero(), 0.9, 0.6}}));

    const ExerciseStep stretch{StepTarget::tilt(20, Side::opposite), 15, "cue.stretchOther"};
    const auto moves = stretch.demoMoves(ExerciseDemo::front, -1);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].pose.roll, -20);
    EXPECT_EQ(moves[0].hold, 2.2) << "0.6 x 15 clamped";
    // The shown hold has a floor as well as a ceiling: 0.6 x 1 would be 0.6 s and becomes 1.0,
    // just as 0.6 x 15 = 9 s became 2.2.
    EXPECT_EQ(ExerciseStep({StepTarget::down(25), 1, "cue.lookDown"}).demoMoves(ExerciseDemo::front, 1)[0].hold, 1.0);

    const ExerciseStep rolls{StepTarget::timed(), 15, "cue.shoulderRolls"};
    // Rolling the shoulders has no side, so both signs must give the same single move.
    for (double sign : {1.0, -1.0})
        EXPECT_EQ(rolls.demoMoves(ExerciseDemo::shoulders, sign), (std::vector<CoachMove>{{rolling, 2.4, 0}}));
    EXPECT_TRUE(rolls.demoMoves(ExerciseDemo::front, 1).empty()) << "a timed step has nothing to show";
    // The shoulders demo does not look at the target.
    EXPECT_EQ(chinTuck.demoMoves(ExerciseDemo::shoulders, 1), (std::vector<CoachMove>{{rolling, 2.4, 0}}));
}

TEST(RoutineTest, EveryTextOfTheRoutineIsInEveryTable)
{
    const Routine& routine = Routine::neckBreak();
    std::vector<std::string> keys = {routine.titleKey(), "cue.getReady", "cue.center", "cue.hold", "cue.good",
        "cue.finished"};
    for (const Exercise& exercise : routine.exercises) {
        keys.push_back(exercise.titleKey());
        keys.push_back(exercise.instructionKey());
        for (const ExerciseStep& step : exercise.steps)
            keys.push_back(step.cueKey);
    }
    for (const char* language : {"en", "de", "es", "fr", "ja", "tr"}) {
        std::ifstream in(test::buildResources() / "strings" / (std::string(language) + ".json"));
        ASSERT_TRUE(in) << language;
        const nlohmann::json table = nlohmann::json::parse(in);
        for (const std::string& key : keys) {
            // Asserted before the lookup, because operator[] on a const nlohmann::json object must
            // not be given a key it lacks. The first missing key ends the test, and later ones go
            // unreported.
            ASSERT_TRUE(table.contains(key)) << language << " lacks " << key;
            EXPECT_FALSE(table[key].get<std::string>().empty()) << language << " " << key;
        }
    }
}

} // namespace
} // namespace nulva
