/*
 * Answers per-hour questions about the heat strip from a copy of the shares, leaving colours and
 * the verdict's wording to HourHeatMath.
 */
#include "pages/HourHeatModel.h"

#include "platform/foundation/Bundle.h"
#include "ui/style/Formatting.h"

namespace nulva {

HourHeatModel::HourHeatModel(const std::array<std::optional<double>, StatsSummary::hoursPerDay>& shares,
                             std::optional<int> worst)
    : m_shares(shares)
    , m_worst(worst)
{
}

HourHeatMath::Cell HourHeatModel::cell(int hour) const
{
    // An hour outside 0 to 23 is treated as one without a share, so the array is never indexed
    // past its end.
    if (hour < 0 || hour >= StatsSummary::hoursPerDay)
        return HourHeatMath::cell(std::nullopt);
    return HourHeatMath::cell(m_shares[std::size_t(hour)]);
}

std::string HourHeatModel::tooltip(int hour) const
{
    // The same range rule as in cell(), so the tooltip and the cell agree on which hours have
    // data.
    const std::optional<double> share =
        hour >= 0 && hour < StatsSummary::hoursPerDay ? m_shares[std::size_t(hour)] : std::nullopt;
    return formatHourLabel(hour) + " \u00B7 "
        + (share ? formatPercent(*share) : platform::Bundle::main().localizedString("timeline.untracked"));
}

std::string HourHeatModel::axisLabel(int hour)
{
    return formatHourLabel(hour);
}

std::string HourHeatModel::verdict() const
{
    return HourHeatMath::verdict(m_worst);
}

} // namespace nulva
