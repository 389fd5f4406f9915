#pragma once

#include <optional>
#include <string_view>

#include "platform/foundation/Calendar.h"
#include "platform/foundation/Date.h"

namespace nulva {

// The date a day key ("2026-12-08") names: the start of that day in calendar. The key is
// split on "-" (empty parts dropped), the parts that read as decimal integers are kept and
// there must be exactly three: year, month, day. Values out of range roll over as the
// calendar does (month 13 is January of the next year). None when the parts are not three
// integers, when one lies beyond ±1,000,000 (no day of ours, and past what the calendar's
// arithmetic keeps exact) or when the calendar cannot place them.
std::optional<platform::Date> dayKeyDate(std::string_view key, const platform::Calendar& calendar);

} // namespace nulva
