#pragma once

#include "nudges/ScreenVeiling.h"

namespace nulva {

// A veil slot that shows nothing, for programs and tests that build no veil.
class ScreenVeilStandIn final : public ScreenVeiling {
public:
    void start() override {}
    void stop() override {}
    void preview() override {}
};

} // namespace nulva
