#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/Date.h"

namespace nulva {

// One completed exercise run.
struct RoutineRecord {
    std::string routineID;
    platform::Date startedAt;
    std::int64_t seconds = 0;
    std::int64_t repsDone = 0;
    std::int64_t repsTotal = 0;
    // The player always sets these two; older files may lack them, and all three optional.
    std::optional<std::int64_t> exercises;
    std::optional<double> loadBefore;
    std::optional<double> loadAfter;

    bool operator==(const RoutineRecord&) const = default;
};

} // namespace nulva
