/*
 * Builds a day's record, converts between a time and its minute key, and sums the day's buckets;
 * minuteOfKey takes only plain decimal text.
 */
#include "posture/DayLog.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace nulva {

DayLog DayLog::empty(std::string day)
{
    DayLog log;
    log.day = std::move(day);
    return log;
}

std::string DayLog::minuteKey(const platform::Calendar& calendar, platform::Date date)
{
    return std::to_string(calendar.minuteOfDay(date));
}

std::optional<int> DayLog::minuteOfKey(std::string_view key)
{
    // As the day file writes them; "05" or "+5" beside "5" would count minute 5 again.
    if (key.empty() || key.size() > 4 || (key.front() == '0' && key.size() > 1))
        return std::nullopt;
    int minute = 0;
    for (char c : key) {
        if (c < '0' || c > '9')
            return std::nullopt;
        minute = minute * 10 + (c - '0');
    }
    // The last minute is 23 × 60 + 59 = 1439, so "1440" is refused. Four digits at most keep the
    // sum far from overflow.
    if (minute > 1439)
        return std::nullopt;
    return minute;
}

MinuteBucket DayLog::totals() const
{
    MinuteBucket sum;
    for (const auto& [key, bucket] : minutes)
        sum.add(bucket);
    return sum;
}

} // namespace nulva
