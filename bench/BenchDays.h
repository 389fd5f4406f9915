#pragma once

#include <string>

#include "posture/DayLog.h"

namespace nulva::bench {

// A full day under key: every minute counted, a mix of states varied by index, one break.
inline DayLog fullDay(const std::string& key, int index)
{
    DayLog day = DayLog::empty(key);
    for (int minute = 0; minute < 1440; ++minute) {
        MinuteBucket& bucket = day.minutes[std::to_string(minute)];
        bucket.upright = 40 + (minute + index) % 11;
        bucket.drifting = (minute * 7 + index) % 9;
        bucket.slouching = 60 - bucket.upright - bucket.drifting;
        bucket.dropSum = 8.5 * double(bucket.slouching);
        bucket.peakLoad = (minute % 100) / 100.0;
    }
    RoutineRecord routine;
    routine.routineID = "neck";
    routine.repsDone = 3;
    routine.repsTotal = 4;
    day.routines.push_back(routine);
    return day;
}

} // namespace nulva::bench
