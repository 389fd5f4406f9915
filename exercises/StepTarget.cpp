/*
 * Makes step targets of each kind and answers whether they have a side, which coach pose shows
 * them and how they read in a log. The factories fill the fields by position, so they depend on
 * the order kind, angle, downAngle, side. Unsided kinds get Side::either and unused angles get 0,
 * so that the defaulted comparison is not upset by fields without a meaning.
 */
#include "exercises/StepTarget.h"

#include "platform/foundation/StringFormat.h"

namespace nulva {

StepTarget StepTarget::down(double angle)
{
    return {Kind::down, angle, 0, Side::either};
}

StepTarget StepTarget::up(double angle)
{
    return {Kind::up, angle, 0, Side::either};
}

StepTarget StepTarget::tilt(double angle, Side side)
{
    return {Kind::tilt, angle, 0, side};
}

StepTarget StepTarget::turn(double angle, Side side)
{
    return {Kind::turn, angle, 0, side};
}

StepTarget StepTarget::diagonal(double turnAngle, double downAngle, Side side)
{
    return {Kind::diagonal, turnAngle, downAngle, side};
}

StepTarget StepTarget::level()
{
    return {Kind::level, 0, 0, Side::either};
}

StepTarget StepTarget::timed()
{
    return {Kind::timed, 0, 0, Side::either};
}

bool StepTarget::isSided() const
{
    return kind == Kind::tilt || kind == Kind::turn || kind == Kind::diagonal;
}

// The kind is checked as well as the side, because unsided kinds carry Side::either too.
bool StepTarget::isSidedEither() const
{
    return isSided() && side == Side::either;
}

bool StepTarget::isSidedOpposite() const
{
    return isSided() && side == Side::opposite;
}

// The signs agree with RepJudge, where down is negative pitch. diagonal(30, 20) with sideSign -1
// gives pitch -20 and yaw -30.
std::optional<HeadPose> StepTarget::pose(double sideSign) const
{
    HeadPose pose;
    switch (kind) {
    case Kind::down:
        pose.pitch = -angle;
        break;
    case Kind::up:
        pose.pitch = angle;
        break;
    case Kind::tilt:
        pose.roll = sideSign * angle;
        break;
    case Kind::turn:
        pose.yaw = sideSign * angle;
        break;
    case Kind::diagonal:
        pose.pitch = -downAngle;
        pose.yaw = sideSign * angle;
        break;
    case Kind::level:
        // A level target has no angle to show, so the coach shows a tuck instead.
        pose.tuck = 1;
        break;
    case Kind::timed:
        return std::nullopt;
    }
    return pose;
}

std::string StepTarget::description() const
{
    const char* sideName = side == Side::either ? "either" : "opposite";
    switch (kind) {
    case Kind::down:
        return platform::strprintf("down(%.1f)", angle);
    case Kind::up:
        return platform::strprintf("up(%.1f)", angle);
    case Kind::tilt:
        return platform::strprintf("tilt(%.1f, %s)", angle, sideName);
    case Kind::turn:
        return platform::strprintf("turn(%.1f, %s)", angle, sideName);
    case Kind::diagonal:
        return platform::strprintf("diagonal(turn: %.1f, down: %.1f, %s)", angle, downAngle, sideName);
    case Kind::level:
        return "level";
    case Kind::timed:
        return "timed";
    }
    // Reached only by a value outside the enumerators.
    return "timed";
}

} // namespace nulva
