#pragma once

#include <array>
#include <optional>
#include <string>

#include "ui/style/HourHeatMath.h"
#include "ui/style/StatsSummary.h"

namespace nulva {

// The hour heat strip: 24 cells coloured by each hour's slouching share with a tooltip
// each, the hours 0, 6, 12 and 18 under them, and the verdict naming the worst hour.
class HourHeatModel {
public:
    static constexpr int cellHeight = 20;
    static constexpr int cellSpacing = 2;
    static constexpr double cellRadius = 2;
    static constexpr int spacing = 8;
    static constexpr std::array<int, 4> axisHours{0, 6, 12, 18};

    HourHeatModel(const std::array<std::optional<double>, StatsSummary::hoursPerDay>& shares,
                  std::optional<int> worst);

    HourHeatMath::Cell cell(int hour) const;
    // "9 AM · 12%", or the untracked text for an hour without a share.
    std::string tooltip(int hour) const;
    static std::string axisLabel(int hour);
    std::string verdict() const;

private:
    std::array<std::optional<double>, StatsSummary::hoursPerDay> m_shares;
    std::optional<int> m_worst;
};

} // namespace nulva
