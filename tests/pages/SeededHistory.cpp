/*
 * Builds a run of day logs from a seeded random generator and writes them out as day files. Each
 * day gets a quality between 0 and 1, which sets how likely its minutes are to be upright and how
 * high its loads and slouch count come out. The draws come from one generator in a fixed order, so
 * adding, removing or moving one changes the minutes and days after it. The writer takes the
 * finished list and puts one encoded file per day into a folder.
 */
#include "SeededHistory.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <stdexcept>

#include "posture/DayFile.h"

namespace nulva::test {

namespace {

constexpr int dayStart = 8 * 60 + 30;
constexpr int lunchStart = 12 * 60;
constexpr int lunchEnd = 13 * 60;
constexpr int dayEnd = 17 * 60 + 45;

} // namespace

std::vector<DayLog> seededDays(const platform::Calendar& calendar, platform::Date now, int count, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<DayLog> days;
    const int nowMinute = calendar.minuteOfDay(now);
    for (int back = count - 1; back >= 0; --back) {
        const platform::Date date = calendar.addingDays(now, -back);
        DayLog day = DayLog::empty(calendar.dayKey(date));
        // Today is a good day, so that its ring and strip show the upright colour.
        const double quality = back == 0 ? 0.9 : 0.45 + 0.5 * unit(random);
        // The empty day has already drawn its quality, so the days after it do not depend on this
        // skip.
        if (back == 6) {
            days.push_back(std::move(day));
            continue;
        }
        const bool onlyDrifting = back == 12;
        // A day of clock changes keeps a few minutes in the hour it has twice (or skips).
        const bool clockChange = calendar.utcOffset(calendar.startOfDay(date))
            != calendar.utcOffset(calendar.startOfTomorrow(date) - 1);
        // Kept across minutes and across lunch, which is what makes runs: 0 upright, 1 drifting, 2
        // slouching.
        int state = 0;
        std::vector<std::pair<int, int>> spans{{dayStart, lunchStart}, {lunchEnd, dayEnd}};
        // Put in front so that minutes are still made in ascending order: 130 to 169, before 510.
        if (clockChange)
            spans.insert(spans.begin(), {2 * 60 + 10, 2 * 60 + 50});
        for (const auto& [from, to] : spans) {
            for (int minute = from; minute < to; ++minute) {
                // The current minute is still filled: at 16:30 the last one is 990.
                if (back == 0 && minute > nowMinute)
                    break;
                // The afternoon sags, and some minutes stay empty (away for a moment).
                if (unit(random) < 0.08)
                    continue;
                // Mostly one state a minute, in runs: the afternoon sags.
                const double sag = minute > 15 * 60 ? 0.12 : 0.0;
                const double good = std::clamp(quality - sag, 0.0, 1.0);
                // About one minute in seven picks a new state. With good at 0.9 that is 72%
                // upright, 18% drifting and 10% slouching.
                if (unit(random) > 0.85)
                    state = unit(random) < good ? (unit(random) < 0.8 ? 0 : 1) : 2;
                MinuteBucket bucket;
                // Cut down to 0 to 7 seconds, so the main state keeps 53 to 60 and each bucket
                // adds up to 60.
                const std::int64_t other = std::int64_t(8 * unit(random));
                if (onlyDrifting || state == 1) {
                    bucket.drifting = 60 - other;
                    bucket.upright = onlyDrifting ? 0 : other;
                    if (onlyDrifting)
                        bucket.drifting = 60;
                } else if (state == 0) {
                    bucket.upright = 60 - other;
                    bucket.drifting = other;
                } else {
                    bucket.slouching = 60 - other;
                    bucket.drifting = other;
                }
                // For 55 upright and 5 drifting seconds this gives 165 + 55 = 220.
                bucket.dropSum = bucket.drifting * 11.0 + bucket.slouching * 21.0 + bucket.upright * 3.0;
                bucket.peakLoad = std::round(std::min(1.1, (1 - quality) * 1.5 + 0.2 * unit(random)) * 1000) / 1000;
                day.minutes[std::to_string(minute)] = bucket;
            }
        }
        day.slouchEpisodes = std::int64_t(12 * (1 - quality));
        // Days 1, 5, 9 and so on back; of these 1, 9, 17 and 25 finish all 8 repetitions, the
        // others stop at 3.
        if (back % 4 == 1) {
            RoutineRecord routine;
            routine.routineID = "neckBreak";
            routine.startedAt = calendar.date(calendar.components(date).year, calendar.components(date).month,
                                              calendar.components(date).day, 15, 0, 0);
            routine.seconds = 180;
            routine.repsTotal = 8;
            routine.repsDone = back % 8 == 1 ? 8 : 3;
            day.routines.push_back(routine);
        }
        days.push_back(std::move(day));
    }
    return days;
}

void writeDayFiles(const std::filesystem::path& folder, const std::vector<DayLog>& days)
{
    std::filesystem::create_directories(folder);
    for (const DayLog& day : days) {
        const auto bytes = DayFile::encode(day);
        if (!bytes)
            throw std::runtime_error("a seeded day does not encode");
        // The stream is a temporary, so the file is flushed and closed before the next day is
        // written.
        std::ofstream(folder / (day.day + ".json"), std::ios::binary) << *bytes;
    }
}

} // namespace nulva::test
