#pragma once

namespace nulva {

// The period the statistics page shows.
enum class StatsRange {
    today,
    week,
    month,
};

} // namespace nulva
