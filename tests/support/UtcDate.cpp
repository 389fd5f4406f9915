/*
 * Turns UTC calendar fields into a Date through timegm, which ignores the local time zone.
 */
#include "tests/support/UtcDate.h"

#include <ctime>

namespace nulva::test {

platform::Date utcDate(int year, int month, int day, int hour, int minute, int second)
{
    std::tm parts{};
    // tm counts years from 1900 and months from 0: December 2026 becomes 126 and 11.
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    return platform::Date(static_cast<double>(::timegm(&parts)));
}

} // namespace nulva::test
