#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Calendar.h"
#include "platform/foundation/Date.h"

namespace nulva {

// The key of now's week in calendar: the week-based year, "-W", the week of that year, both
// without leading zeros ("2026-W7"). None before 09:00 of the week's first day (nine hours
// after the week starts), and none when the calendar cannot place now.
std::optional<std::string> weekKey(platform::Date now, const platform::Calendar& calendar);

} // namespace nulva
