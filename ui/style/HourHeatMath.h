#pragma once

#include <optional>
#include <string>
#include <utility>

#include "ui/style/ThemeColor.h"

namespace nulva {

// The hour heat strip's plain parts: the colour of an hour's cell and the verdict line.
class HourHeatMath {
public:
    HourHeatMath() = delete;

    struct Cell {
        ThemeColor role;
        double opacity;

        bool operator==(const Cell&) const = default;
    };

    // By slouching share: none track; below 0.05 loadFresh at 0.55; below 0.15 loadBuilding at
    // 0.75; below 0.30 loadTired; loadSore from there on.
    static Cell cell(std::optional<double> share);

    // The worst hour and the one after it (23 → 0); none without a worst hour.
    static std::optional<std::pair<int, int>> verdictHours(std::optional<int> worst);
    // "stats.hours.worst %@ %@" with both hour labels, or "stats.hours.none".
    static std::string verdict(std::optional<int> worst);
};

} // namespace nulva
