#pragma once

#include <optional>
#include <string>

#include "exercises/HeadPose.h"

namespace nulva {

// What the user must reach in one exercise step. Angles in degrees.
struct StepTarget {
    enum class Kind {
        down,
        up,
        tilt,
        turn,
        diagonal,
        level,
        timed,
    };

    // Which way a sided target goes: either way (the first side used becomes the exercise's
    // reference), or opposite the reference.
    enum class Side {
        either,
        opposite,
    };

    Kind kind = Kind::timed;
    // The target angle; for a diagonal, its turn.
    double angle = 0;
    // The diagonal's down part; 0 for every other kind.
    double downAngle = 0;
    // Used by tilt, turn and diagonal only; either for every other kind.
    Side side = Side::either;

    static StepTarget down(double angle);
    static StepTarget up(double angle);
    static StepTarget tilt(double angle, Side side);
    static StepTarget turn(double angle, Side side);
    static StepTarget diagonal(double turnAngle, double downAngle, Side side);
    static StepTarget level();
    static StepTarget timed();

    bool isSided() const;
    bool isSidedEither() const;
    bool isSidedOpposite() const;

    // The coach pose that shows the target, with the side sign in force (+1 or -1); the
    // target's own side plays no part. None for a timed step.
    std::optional<HeadPose> pose(double sideSign) const;
    // For the log: "tilt(20.0, opposite)".
    std::string description() const;

    bool operator==(const StepTarget&) const = default;
};

} // namespace nulva
