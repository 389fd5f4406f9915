#pragma once

#include <string>
#include <vector>

#include "exercises/CoachMove.h"
#include "exercises/StepTarget.h"

namespace nulva {

// How the coach head presents an exercise.
enum class ExerciseDemo {
    front,
    profile,
    shoulders,
};

// One step of an exercise: a target held for hold seconds (a timed step simply lasts that
// long), announced by its spoken cue.
struct ExerciseStep {
    StepTarget target;
    double hold = 0;
    std::string cueKey;

    // What the coach head plays for the step: to the target and back, or one shoulder circle.
    std::vector<CoachMove> demoMoves(ExerciseDemo demo, double sideSign) const;

    bool operator==(const ExerciseStep&) const = default;
};

} // namespace nulva
