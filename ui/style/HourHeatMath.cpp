/*
 * Picks the heat strip's cell colours and words its verdict line. The verdict first derives a pair
 * of hours, then has both written in the interface language and inserted into a localized
 * sentence.
 */
#include "ui/style/HourHeatMath.h"

#include <cmath>

#include "platform/foundation/Bundle.h"
#include "ui/style/Formatting.h"

namespace nulva {

HourHeatMath::Cell HourHeatMath::cell(std::optional<double> share)
{
    // NaN fails every comparison below and would otherwise end up as loadSore.
    if (!share || std::isnan(*share))
        return {ThemeColor::track, 1.0};
    if (*share < 0.05)
        return {ThemeColor::loadFresh, 0.55};
    if (*share < 0.15)
        return {ThemeColor::loadBuilding, 0.75};
    if (*share < 0.30)
        return {ThemeColor::loadTired, 1.0};
    return {ThemeColor::loadSore, 1.0};
}

std::optional<std::pair<int, int>> HourHeatMath::verdictHours(std::optional<int> worst)
{
    if (!worst)
        return std::nullopt;
    // The second addition brings a negative remainder back into range: -1 becomes 23, and the pair
    // is 23 and 0.
    const int hour = ((*worst % 24) + 24) % 24;
    return std::pair{hour, (hour + 1) % 24};
}

std::string HourHeatMath::verdict(std::optional<int> worst)
{
    const auto hours = verdictHours(worst);
    if (!hours)
        return platform::Bundle::main().localizedString("stats.hours.none");
    return platform::Bundle::main().localizedFormat(
        "stats.hours.worst %@ %@", {formatHourLabel(hours->first), formatHourLabel(hours->second)});
}

} // namespace nulva
