#pragma once

#include <cstdint>

namespace nulva {

// How many minutes the guided neck break takes, as the break card tells it.
class BreakLength {
public:
    virtual ~BreakLength() = default;
    virtual std::int64_t estimatedMinutes() const = 0;
};

} // namespace nulva
