#pragma once

#include <optional>
#include <string>

#include "exercises/AngleDialGeometry.h"
#include "exercises/HeadStage.h"
#include "exercises/PlayerState.h"

namespace nulva {

// What the exercise player's page shows, built from a moment of the session: the phase
// line and its capsule's tone, the coach head's stage, the angle dial, the header's
// subtitle and the footer line. Texts in the interface language.
class PlayerValues {
public:
    using Phase = ExerciseSession::Phase;

    enum class CueTone {
        plain,
        good,
        quiet,
    };

    // The dial over the head: one axis, the relative angle and the target, in degrees.
    struct Dial {
        AngleDialAxis axis = AngleDialAxis::nod;
        double current = 0;
        double target = 0;
        bool isHolding = false;

        bool operator==(const Dial&) const = default;
    };

    // The line under the controls.
    struct Footer {
        enum class Kind {
            // The first countdown of the routine.
            disclaimer,
            // "Next: ..." with the following exercise.
            next,
            // The last exercise: the line stays, empty.
            none,
        };
        Kind kind = Kind::none;
        std::string text;

        bool operator==(const Footer&) const = default;
    };

    static constexpr double coachSmoothing = 0.45;

    PlayerValues() = delete;

    static std::string phaseText(const PlayerState& state);
    static CueTone cueTone(Phase phase);
    static HeadCamera cameraForExercise(const std::string& exerciseID);
    static HeadStage coachStage(const PlayerState& state);
    // Only while a measured step moves or holds a target with an angle.
    static std::optional<Dial> angleDial(const PlayerState& state);
    // The exercise after the current one; none for the last.
    static const Exercise* nextExercise(const PlayerState& state);
    // "Exercise 3 of 7"; none once the routine is finished.
    static std::optional<std::string> subtitle(const PlayerState& state);
    static Footer footer(const PlayerState& state);
};

} // namespace nulva
