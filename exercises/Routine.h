#pragma once

#include <string>
#include <vector>

#include "exercises/Exercise.h"

namespace nulva {

// A guided routine: its exercises in the order they run (never empty).
struct Routine {
    std::string id;
    std::vector<Exercise> exercises;
    std::string symbol;

    // The one routine the program ships, built once.
    static const Routine& neckBreak();

    // Steps over all exercises: the routine's total repetitions.
    int stepCount() const;
    // Every step's hold plus 3 s, in whole minutes (halves rounded up), at least 1.
    int estimatedMinutes() const;
    std::string titleKey() const;
    // Looked up in the interface language.
    std::string title() const;

    bool operator==(const Routine&) const = default;
};

// steps repeated count times, one after the other (none for count 0).
std::vector<ExerciseStep> repeatSteps(int count, const std::vector<ExerciseStep>& steps);

} // namespace nulva
