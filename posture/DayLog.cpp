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
    const bool negative = !key.empty() && key.front() == '-';
    if (!key.empty() && (key.front() == '+' || key.front() == '-'))
        key.remove_prefix(1);
    if (key.empty())
        return std::nullopt;
    long minute = 0;
    for (char c : key) {
        if (c < '0' || c > '9')
            return std::nullopt;
        // Past the last minute nothing more can bring it back.
        minute = std::min(minute * 10 + (c - '0'), 100000L);
    }
    if (negative)
        minute = -minute;
    if (minute < 0 || minute > 1439)
        return std::nullopt;
    return int(minute);
}

MinuteBucket DayLog::totals() const
{
    MinuteBucket sum;
    for (const auto& [key, bucket] : minutes)
        sum.add(bucket);
    return sum;
}

} // namespace nulva
