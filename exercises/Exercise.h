#pragma once

#include <string>
#include <vector>

#include "exercises/ExerciseStep.h"

namespace nulva {

// One exercise of a routine: its steps in order (never empty), how the coach presents it
// and its symbol.
struct Exercise {
    using Demo = ExerciseDemo;

    std::string id;
    std::vector<ExerciseStep> steps;
    Demo demo = Demo::front;
    std::string symbol;

    std::string titleKey() const;
    std::string instructionKey() const;
    // Looked up in the interface language.
    std::string title() const;
    std::string instruction() const;

    bool operator==(const Exercise&) const = default;
};

} // namespace nulva
