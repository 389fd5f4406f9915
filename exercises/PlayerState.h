#pragma once

#include <optional>

#include "exercises/ExerciseSession.h"
#include "exercises/Routine.h"
#include "posture/HeadAttitude.h"

namespace nulva {

// What the exercise player shows of a session at one moment: its published values, read
// once, and the routine they index. The routine must outlive the state.
struct PlayerState {
    using Phase = ExerciseSession::Phase;

    const Routine* routine = nullptr;
    Phase phase = Phase::countdown;
    int exerciseIndex = 0;
    int stepIndex = 0;
    int repsDone = 0;
    int countdownRemaining = 0;
    int exercisesFinished = 0;
    bool isTimedOnly = false;
    HeadAttitude relative;
    // +1 or -1.
    double side = 1;
    double holdProgress = 0;
    bool voiceOn = true;
    double loadBefore = 0;
    std::optional<double> loadAfter;
    // Active seconds, pauses left out.
    double elapsed = 0;

    static PlayerState of(const ExerciseSession& session);

    // The exercise at exerciseIndex, held to the routine (past the end: the last one).
    int currentIndex() const;
    const Exercise& currentExercise() const;
    // The step at stepIndex of the current exercise, held to its steps.
    const ExerciseStep& currentStep() const;
    // Neither the session nor its step runs by the clock.
    bool isMeasured() const;
};

} // namespace nulva
