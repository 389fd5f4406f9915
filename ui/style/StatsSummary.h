#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "posture/DayLog.h"
#include "posture/MinuteBucket.h"

namespace nulva {

// The figures of the statistics over a run of days (oldest first, the newest last), for the
// statistics page and the weekly digest. Sums of counts hold at the int64 limits, since a day
// file may hold any counts. The days' sums are taken once, when the summary is made: a page
// asks for all six figures of the same days, and each walk over a month of minute buckets
// costs about a millisecond.
class StatsSummary {
public:
    static constexpr int hoursPerDay = 24;
    // Seconds an hour needs over all days before it has a share.
    static constexpr std::int64_t minimumHourSeconds = 300;
    // Below this largest share no hour is called the worst.
    static constexpr double worstHourThreshold = 0.1;

    StatsSummary() = default;
    explicit StatsSummary(std::vector<DayLog> days);

    const std::vector<DayLog>& days() const { return m_days; }

    // Counts and drop sums added over every day; the largest day peak (from 0).
    MinuteBucket totals() const;
    // The day with the highest score among those with a score; the later day on a tie.
    const DayLog* bestDay() const;
    // Good days (score of 0.8 or more) in a row counted back from the newest day; an empty
    // newest day is passed over, any other day without a score ends the run.
    std::int64_t streak() const;
    // Routines with at least half of their repetitions done (none of 0 repetitions).
    std::int64_t breaks() const;
    // The slouching share of each hour of the day (hour 0 first), over every day; none for an
    // hour with fewer than 300 tracked seconds. Keys outside 0 ... 1439 are ignored.
    std::array<std::optional<double>, hoursPerDay> hourShares() const;
    // The hour with the largest share, the earliest on a tie; none when that share is below
    // 0.1.
    std::optional<int> worstHour() const;

    // Summaries of the same days are equal.
    bool operator==(const StatsSummary& other) const { return m_days == other.m_days; }

private:
    std::vector<DayLog> m_days;
    // DayLog::totals of each day, in the same order.
    std::vector<MinuteBucket> m_dayTotals;
    // Tracked and slouching seconds of each hour of the day over all days.
    std::array<std::int64_t, hoursPerDay> m_hourTracked{};
    std::array<std::int64_t, hoursPerDay> m_hourSlouching{};
};

} // namespace nulva
