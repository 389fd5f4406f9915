#pragma once

#include "nudges/ExerciseCoordinating.h"

namespace nulva {

// Until the exercise coordinator lands: there is never a session.
class ExerciseCoordinatorStandIn final : public ExerciseCoordinating {
public:
    void close() override {}
    bool hasSession() const override { return false; }
};

} // namespace nulva
