#pragma once

#include <filesystem>
#include <vector>

#include "platform/foundation/Calendar.h"
#include "platform/foundation/Date.h"
#include "posture/DayLog.h"

namespace nulva::test {

// A month of plausible days from a fixed seed, the last one today up to now: working hours
// with a lunch gap, each day of its own quality, slouch episodes, peaks and some routines;
// six days back an empty day, twelve back a day only drifting, and whatever the calendar
// makes of a daylight-saving change in the span (with minutes in its repeated hour).
std::vector<DayLog> seededDays(const platform::Calendar& calendar, platform::Date now, int count = 31,
                               unsigned seed = 20261110);
// Writes each day to folder as the history store names and encodes its files.
void writeDayFiles(const std::filesystem::path& folder, const std::vector<DayLog>& days);

} // namespace nulva::test
