#pragma once

#include "nudges/NudgeService.h"

namespace nulva {

// The slouch sound as the shell and the settings window drive it: started with the App UI,
// stopped at its tear-down, and played once as the settings' preview.
class SlouchSoundPlaying : public NudgeService {
public:
    // Gives the cue once, now, whatever the state, quiet time or on/off setting.
    virtual void play() = 0;
};

} // namespace nulva
