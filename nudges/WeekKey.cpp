/*
 * Passes now through three calendar lookups in turn, and a failure of one of them gives no key.
 */
#include "nudges/WeekKey.h"

#include "platform/foundation/StringFormat.h"

namespace nulva {

std::optional<std::string> weekKey(platform::Date now, const platform::Calendar& calendar)
{
    const std::optional<platform::Date> start = calendar.startOfWeek(now);
    if (!start)
        return std::nullopt;
    const std::optional<platform::Date> threshold = calendar.addingHours(*start, 9);
    if (!threshold || now < *threshold)
        return std::nullopt;
    const std::optional<platform::WeekOfYear> week = calendar.weekOfYear(now);
    if (!week)
        return std::nullopt;
    // The week-based year keeps a week whole across New Year: 31 December 2024 in an ISO calendar
    // gives "2025-W1".
    return platform::strprintf("%d-W%d", week->yearForWeekOfYear, week->weekOfYear);
}

} // namespace nulva
