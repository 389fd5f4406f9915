#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Calendar.h"
#include "platform/foundation/Date.h"
#include "posture/MinuteBucket.h"
#include "posture/RoutineRecord.h"

namespace nulva {

// The posture record of one calendar day, as stored in its day file.
struct DayLog {
    // The day key, "%04d-%02d-%02d"; also the name of the day's file.
    std::string day;
    // Minute of the day (hour × 60 + minute, decimal text) → its bucket; only minutes in
    // which at least one second was counted.
    std::map<std::string, MinuteBucket> minutes;
    std::int64_t slouchEpisodes = 0;
    // In the order they were recorded.
    std::vector<RoutineRecord> routines;

    bool operator==(const DayLog&) const = default;

    static DayLog empty(std::string day);

    // The minute key of date in calendar: "545" for 09:05.
    static std::string minuteKey(const platform::Calendar& calendar, platform::Date date);
    // The minute a key names, as the day file writes it: 0 ... 1439 in decimal digits without
    // leading zeros or sign ("435"); nullopt for anything else ("0435", "+435", "-0").
    static std::optional<int> minuteOfKey(std::string_view key);

    // One bucket summing the whole day: counts and drop sum added, the highest peak load.
    // Counts saturate instead of overflowing, whatever a bucket holds.
    MinuteBucket totals() const;
};

} // namespace nulva
