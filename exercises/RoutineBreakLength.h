#pragma once

#include "nudges/BreakLength.h"

namespace nulva {

// The neck-break routine's own estimate, for the break card.
class RoutineBreakLength final : public BreakLength {
public:
    std::int64_t estimatedMinutes() const override;
};

} // namespace nulva
