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
    return 30;
}

} // namespace nulva
