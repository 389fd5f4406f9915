#pragma once

#include "nudges/SlouchSoundPlaying.h"

namespace nulva {

// For compositions that give the sound slot no maker: starts nothing and plays nothing.
class SlouchSoundStandIn final : public SlouchSoundPlaying {
public:
    void start() override {}
    void stop() override {}
    void play() override {}
};

} // namespace nulva
