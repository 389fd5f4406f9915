/*
 * Turns the platform's raw status into the enum and the enum into its log name. A raw value other
 * than 1, 2 or 3, such as 0 or 7, counts as undecided, not as permission.
 */
#include "posture/MotionAuthorization.h"

namespace nulva {

MotionAuthorization motionAuthorizationFromRawStatus(int raw)
{
    switch (raw) {
    case 1:
        return MotionAuthorization::restricted;
    case 2:
        return MotionAuthorization::denied;
    case 3:
        return MotionAuthorization::authorized;
    default:
        return MotionAuthorization::notDetermined;
    }
}

std::string_view toString(MotionAuthorization authorization)
{
    switch (authorization) {
    case MotionAuthorization::notDetermined:
        return "notDetermined";
    case MotionAuthorization::denied:
        return "denied";
    case MotionAuthorization::restricted:
        return "restricted";
    case MotionAuthorization::authorized:
        return "authorized";
    }
    // Reached only by a value outside the enumerators.
    return "notDetermined";
}

} // namespace nulva
