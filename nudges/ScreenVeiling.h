#pragma once

#include "nudges/NudgeService.h"

namespace nulva {

// The veil slot of the composition root: started at install, stopped at tear-down, and
// previewed for three seconds by the settings' try button.
class ScreenVeiling : public NudgeService {
public:
    // Shows the veil at half height for three seconds whatever the posture (or the
    // model's own coverage when that is higher), then lets it lift.
    virtual void preview() = 0;
};

} // namespace nulva
