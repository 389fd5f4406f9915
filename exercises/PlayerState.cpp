/*
 * Copies a session's published values into a plain snapshot and looks up the exercise and step
 * they point at. The lookups clamp the indices but need a routine with at least one exercise, and
 * that exercise needs at least one step.
 */
#include "exercises/PlayerState.h"

#include <algorithm>

namespace nulva {

PlayerState PlayerState::of(const ExerciseSession& session)
{
    PlayerState state;
    state.routine = &session.routine();
    state.phase = session.phase().value();
    state.exerciseIndex = session.exerciseIndex().value();
    state.stepIndex = session.stepIndex().value();
    state.repsDone = session.repsDone().value();
    state.countdownRemaining = session.countdownRemaining().value();
    state.exercisesFinished = session.exercisesFinished().value();
    state.isTimedOnly = session.isTimedOnly().value();
    state.relative = session.relative().value();
    state.side = session.side().value();
    state.holdProgress = session.holdProgress().value();
    state.voiceOn = session.voice().isOn().value();
    state.loadBefore = session.loadBefore();
    state.loadAfter = session.loadAfter().value();
    state.elapsed = session.elapsed();
    return state;
}

int PlayerState::currentIndex() const
{
    // With four exercises, index 4 gives 3 and a negative index gives 0.
    return std::clamp(exerciseIndex, 0, int(routine->exercises.size()) - 1);
}

const Exercise& PlayerState::currentExercise() const
{
    return routine->exercises[std::size_t(currentIndex())];
}

const ExerciseStep& PlayerState::currentStep() const
{
    const auto& steps = currentExercise().steps;
    // The step is looked up in the clamped exercise, so both indices can run past the end
    // together.
    return steps[std::size_t(std::clamp(stepIndex, 0, int(steps.size()) - 1))];
}

bool PlayerState::isMeasured() const
{
    // Either a timed session or a timed step is enough to rule out measuring.
    return !isTimedOnly && currentStep().target.kind != StepTarget::Kind::timed;
}

} // namespace nulva
