/*
 * Builds the guided neck routine and derives its length and title. A local helper assembles the
 * exercises from step targets, hold times in seconds and cue keys, with repeatSteps for the
 * repetitions, and neckBreak keeps the finished value for later calls. The step count and the
 * estimate are computed from the exercises on each call, so a changed hold or repetition shows up
 * in both.
 */
#include "exercises/Routine.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Bundle.h"

namespace nulva {

namespace {

// Used by the estimate only; it delays nothing here.
constexpr double secondsBetweenSteps = 3;

using Side = StepTarget::Side;

ExerciseStep step(StepTarget target, double hold, const char* cueKey)
{
    return ExerciseStep{target, hold, cueKey};
}

// In the exercises with sides, the either-sided step comes before its opposite one, because
// RepJudge takes the reference side from a successful either-sided judgement. In reverse order,
// the first opposite step would fall back on a fixed side.
Routine makeNeckBreak()
{
    std::vector<Exercise> exercises;
    exercises.push_back({"lookDownUp",
        repeatSteps(2, {step(StepTarget::down(25), 3, "cue.lookDown"), step(StepTarget::up(15), 3, "cue.lookUp")}),
        Exercise::Demo::front, "arrow.up.and.down"});
    exercises.push_back({"turn",
        repeatSteps(2, {step(StepTarget::turn(40, Side::either), 3, "cue.turn"),
                           step(StepTarget::turn(40, Side::opposite), 3, "cue.turnOther")}),
        Exercise::Demo::front, "arrow.left.arrow.right"});
    exercises.push_back({"sideTilt",
        repeatSteps(2, {step(StepTarget::tilt(20, Side::either), 4, "cue.tilt"),
                           step(StepTarget::tilt(20, Side::opposite), 4, "cue.tiltOther")}),
        Exercise::Demo::front, "arrow.left.and.right.righttriangle.left.righttriangle.right"});
    // The turn comes first in the arguments: 30 degrees of turn with 20 down.
    exercises.push_back({"diagonal",
        {step(StepTarget::diagonal(30, 20, Side::either), 5, "cue.diagonal"),
            step(StepTarget::diagonal(30, 20, Side::opposite), 5, "cue.diagonalOther")},
        Exercise::Demo::front, "arrow.down.left"});
    exercises.push_back({"trapStretch",
        {step(StepTarget::tilt(20, Side::either), 15, "cue.stretch"),
            step(StepTarget::tilt(20, Side::opposite), 15, "cue.stretchOther")},
        Exercise::Demo::front, "figure.flexibility"});
    exercises.push_back({"chinTuck", repeatSteps(4, {step(StepTarget::level(), 3, "cue.chinTuck")}),
        Exercise::Demo::profile, "arrow.left.to.line"});
    exercises.push_back({"shoulderRolls", {step(StepTarget::timed(), 15, "cue.shoulderRolls")},
        Exercise::Demo::shoulders, "arrow.triangle.2.circlepath"});
    return Routine{"neckBreak", std::move(exercises), "figure.cooldown"};
}

} // namespace

const Routine& Routine::neckBreak()
{
    static const Routine routine = makeNeckBreak();
    return routine;
}

int Routine::stepCount() const
{
    int count = 0;
    for (const Exercise& exercise : exercises)
        count += int(exercise.steps.size());
    return count;
}

int Routine::estimatedMinutes() const
{
    // For the neck break, 21 steps hold for 107 s and add 63 s between them, 170 s in all; 170 /
    // 60 = 2.83 gives 3 minutes.
    double seconds = 0;
    for (const Exercise& exercise : exercises) {
        for (const ExerciseStep& step : exercise.steps)
            seconds += step.hold + secondsBetweenSteps;
    }
    // std::round takes halves away from zero.
    return std::max(1, int(std::round(seconds / 60)));
}

std::string Routine::titleKey() const
{
    return "routine." + id + ".title";
}

std::string Routine::title() const
{
    return platform::Bundle::main().localizedString(titleKey());
}

std::vector<ExerciseStep> repeatSteps(int count, const std::vector<ExerciseStep>& steps)
{
    std::vector<ExerciseStep> repeated;
    // A negative count gives an empty list, as 0 does.
    for (int i = 0; i < count; ++i)
        repeated.insert(repeated.end(), steps.begin(), steps.end());
    return repeated;
}

} // namespace nulva
