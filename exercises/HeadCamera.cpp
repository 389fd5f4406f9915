/*
 * Gives each viewpoint its angle and its name.
 */
#include "exercises/HeadCamera.h"

namespace nulva {

double presetYawDegrees(HeadCamera camera)
{
    switch (camera) {
    case HeadCamera::profile:
        return 58;
    case HeadCamera::threeQuarter:
        return 30;
    case HeadCamera::front:
        return 8;
    }
    // Reached only by a value outside the enumerators, which gets the threeQuarter angle;
    // cameraName answers such a value with a general word.
    return 30;
}

const char* cameraName(HeadCamera camera)
{
    switch (camera) {
    case HeadCamera::profile:
        return "profile";
    case HeadCamera::threeQuarter:
        return "threeQuarter";
    case HeadCamera::front:
        return "front";
    }
    return "camera";
}

} // namespace nulva
