#include "posture/DayLog.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace nulva {

namespace {

std::int64_t saturatingAdd(std::int64_t a, std::int64_t b)
{
    std::int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

} // namespace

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
    for (const auto& [key, bucket] : minutes) {
        sum.upright = saturatingAdd(sum.upright, bucket.upright);
        sum.drifting = saturatingAdd(sum.drifting, bucket.drifting);
        sum.slouching = saturatingAdd(sum.slouching, bucket.slouching);
        sum.dropSum += bucket.dropSum;
        // A peak that is not a number is passed over.
        if (bucket.peakLoad > sum.peakLoad)
            sum.peakLoad = bucket.peakLoad;
    }
    return sum;
}

} // namespace nulva
