#pragma once

#include <cstdint>

namespace nulva {

// How many minutes the guided neck break takes, as the break card tells it.
class BreakLength {
public:
    virtual ~BreakLength() = default;
    virtual std::int64_t estimatedMinutes() const = 0;
};

// The neck-break routine's length until the routine itself is there to say it.
class NeckBreakLength final : public BreakLength {
public:
    std::int64_t estimatedMinutes() const override { return 3; }
};

} // namespace nulva
