#pragma once

#include <string>

#include "platform/foundation/Date.h"

namespace nulva {

// A fraction as a whole percent (0.42 → "42%") in the interface language's locale. Halves
// round away from zero, like every other rounding the program shows next to these texts
// (0.125 → "13%").
std::string formatPercent(double fraction);

// The time of day of date in the short style of the interface language's locale, in the
// system's current time zone.
std::string formatTimeShort(platform::Date date);

} // namespace nulva
