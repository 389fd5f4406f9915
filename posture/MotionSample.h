#pragma once

#include "platform/foundation/Date.h"
#include "posture/HeadAttitude.h"

namespace nulva {

// One headphone motion reading.
struct MotionSample {
    HeadAttitude attitude;
    // Wall clock when the update was received: when it was handled, unless the sensor read it
    // later than it came (compared with the wall clock: silence).
    platform::Date date;
    // The sensor's monotonic time stamp in seconds (intervals between samples).
    double uptime = 0;
};

} // namespace nulva
