#pragma once

#include <cstdint>
#include <string>

#include "posture/DayLog.h"
#include "posture/MinuteBucket.h"

namespace nulva::fixtures {

inline MinuteBucket bucket(std::int64_t upright, std::int64_t drifting, std::int64_t slouching)
{
    MinuteBucket b;
    b.upright = upright;
    b.drifting = drifting;
    b.slouching = slouching;
    return b;
}

// A day whose only bucket (09:00) holds the given seconds.
inline DayLog dayOf(const std::string& key, std::int64_t upright, std::int64_t drifting, std::int64_t slouching)
{
    DayLog day = DayLog::empty(key);
    day.minutes["540"] = bucket(upright, drifting, slouching);
    return day;
}

// A day of 100 tracked seconds, percent of them upright.
inline DayLog scoredDay(const std::string& key, int percent)
{
    return dayOf(key, percent, 0, 100 - percent);
}

inline DayLog emptyDay(const std::string& key)
{
    return DayLog::empty(key);
}

} // namespace nulva::fixtures
