#pragma once

#include <string>

#include "platform/foundation/Date.h"

namespace nulva {

// Texts of numbers, times and dates in the interface language's locale (read on every call)
// and the process's time zone (TZ or the system's). A value without data — not finite — is
// written "-".

// A fraction as a whole percent (0.42 → "42%"). Halves round away from zero, like every other
// rounding the program shows next to these texts (0.125 → "13%").
std::string formatPercent(double fraction);

// The time of day of date in the locale's short style.
std::string formatTimeShort(platform::Date date);

// The weekday of date, abbreviated ("Mon", "Mo.", "月").
std::string formatWeekdayShort(platform::Date date);
// The weekday of date, in full ("Monday").
std::string formatWeekdayWide(platform::Date date);

// An hour of the day (taken modulo 24) as the locale writes it alone: the hour field and an
// abbreviated day-period marker where the locale uses one ("9 AM", "09 Uhr", "9時"). Always
// the hour asked for, also on a day whose clocks skip it.
std::string formatHourLabel(int hour);

// The date of date in the locale's medium style, without the time ("Dec 8, 2026").
std::string formatDateAbbreviated(platform::Date date);
// The same date with its time of day in the short style, joined as the locale joins them
// ("Dec 8, 2026, 9:05 AM").
std::string formatDateTimeAbbreviated(platform::Date date);

// A length of time in short units: hours and minutes from an hour on ("1 hr, 1 min", a unit
// of 0 left out), minutes alone below it ("59 min"); leftover seconds are dropped. A negative
// length reads as 0.
std::string formatDuration(double seconds);

// An angle in whole degrees (the string table's "unit.degrees %lld"), rounded half away from
// zero.
std::string formatDegrees(double degrees);

} // namespace nulva
