#include "posture/DayLog.h"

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

MinuteBucket DayLog::totals() const
{
    MinuteBucket sum;
    for (const auto& [key, bucket] : minutes)
        sum.add(bucket);
    return sum;
}

} // namespace nulva
