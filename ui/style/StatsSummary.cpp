/*
 * Condenses a list of day logs into scores, streaks, break counts and slouching by hour. The
 * constructor walks the minute buckets once, storing each day's totals at the same index as the
 * day and summing seconds by hour of the day; the queries work from these sums and the stored
 * days. List order matters: the streak is counted back from the last day, and a later day wins a
 * tie for best.
 */
#include "ui/style/StatsSummary.h"

#include <algorithm>
#include <utility>

#include "platform/foundation/SaturatingAdd.h"
#include "ui/style/DayScore.h"
#include "ui/style/MinuteKey.h"

namespace nulva {

namespace {

constexpr double goodDayScore = 0.8;

bool isCompletedBreak(const RoutineRecord& routine)
{
    if (routine.repsTotal <= 0)
        return false;
    // Half the repetitions are enough. Doubling avoids rounding: of 5, 3 done pass (6 ≥ 5) and 2
    // do not (4 < 5). If doubling overflows, the sign alone decides.
    std::int64_t twiceDone = 0;
    if (__builtin_mul_overflow(routine.repsDone, 2, &twiceDone))
        return routine.repsDone > 0;
    return twiceDone >= routine.repsTotal;
}

} // namespace

StatsSummary::StatsSummary(std::vector<DayLog> days)
    : m_days(std::move(days))
{
    m_dayTotals.reserve(m_days.size());
    for (const DayLog& day : m_days) {
        m_dayTotals.push_back(day.totals());
        for (const auto& [key, bucket] : day.minutes) {
            const std::optional<int> minute = MinuteKey::parse(key);
            if (!minute)
                continue;
            // parse() admits just 0 to 1439, so the index lies in 0 to 23; minute 435 counts
            // towards hour 7.
            const std::size_t hour = std::size_t(*minute / 60);
            const std::int64_t seconds = platform::saturatingAdd(platform::saturatingAdd(bucket.upright, bucket.drifting), bucket.slouching);
            m_hourTracked[hour] = platform::saturatingAdd(m_hourTracked[hour], seconds);
            m_hourSlouching[hour] = platform::saturatingAdd(m_hourSlouching[hour], bucket.slouching);
        }
    }
}

MinuteBucket StatsSummary::totals() const
{
    MinuteBucket sum;
    for (const MinuteBucket& dayTotals : m_dayTotals)
        sum.add(dayTotals);
    return sum;
}

// The result points into this summary's own day list, so it must not outlive the summary; it is
// null when no day has a score.
const DayLog* StatsSummary::bestDay() const
{
    const DayLog* best = nullptr;
    double bestScore = 0;
    for (std::size_t i = 0; i < m_days.size(); ++i) {
        const std::optional<double> score = DayScore(m_dayTotals[i]).score();
        if (!score)
            continue;
        if (!best || *score >= bestScore) {
            best = &m_days[i];
            bestScore = *score;
        }
    }
    return best;
}

std::int64_t StatsSummary::streak() const
{
    std::int64_t good = 0;
    for (auto day = m_dayTotals.rbegin(); day != m_dayTotals.rend(); ++day) {
        const std::optional<double> score = DayScore(*day).score();
        if (!score) {
            // A last day without a score is passed over and does not end the streak; any earlier
            // one does. Scores of 0.9, 0.7, 0.85, 0.8 and none give 2.
            if (day == m_dayTotals.rbegin())
                continue;
            break;
        }
        if (*score < goodDayScore)
            break;
        ++good;
    }
    return good;
}

std::int64_t StatsSummary::breaks() const
{
    std::int64_t count = 0;
    for (const DayLog& day : m_days)
        count += std::count_if(day.routines.begin(), day.routines.end(), isCompletedBreak);
    return count;
}

std::array<std::optional<double>, StatsSummary::hoursPerDay> StatsSummary::hourShares() const
{
    std::array<std::optional<double>, hoursPerDay> shares;
    for (std::size_t hour = 0; hour < shares.size(); ++hour) {
        // Hours with too little tracked time stay empty, so a few seconds cannot make an hour look
        // bad.
        if (m_hourTracked[hour] < minimumHourSeconds)
            continue;
        // Negative counts (a damaged file) must not make a share outside 0 ... 1.
        shares[hour] = std::clamp(double(m_hourSlouching[hour]) / double(m_hourTracked[hour]), 0.0, 1.0);
    }
    return shares;
}

std::optional<int> StatsSummary::worstHour() const
{
    const auto shares = hourShares();
    std::optional<int> worst;
    for (int hour = 0; hour < hoursPerDay; ++hour) {
        const std::optional<double>& share = shares[std::size_t(hour)];
        // The strict comparison keeps the earliest hour when shares are equal.
        if (share && (!worst || *share > *shares[std::size_t(*worst)]))
            worst = hour;
    }
    // Even the largest share must reach the threshold; otherwise no hour is named.
    if (!worst || *shares[std::size_t(*worst)] < worstHourThreshold)
        return std::nullopt;
    return worst;
}

} // namespace nulva
