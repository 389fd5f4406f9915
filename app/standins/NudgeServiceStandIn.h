#pragma once

#include "nudges/NudgeService.h"

namespace nulva {

// Until the weekly digest and the widget bridge land: starts nothing, posts and writes
// nothing.
class NudgeServiceStandIn final : public NudgeService {
public:
    void start() override {}
    void stop() override {}
};

} // namespace nulva
