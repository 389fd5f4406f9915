#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "posture/DayLog.h"
#include "posture/MinuteBucket.h"
#include "ui/style/ThemeColor.h"

namespace nulva {

// The share of good posture in some counted seconds (a day's totals, a range's): upright
// and drifting count as good. Fewer than 60 tracked seconds give no score.
class DayScore {
public:
    static constexpr std::int64_t minimumTrackedSeconds = 60;

    explicit DayScore(const MinuteBucket& totals);
    static DayScore of(const DayLog& day);

    // upright + drifting + slouching, held at the int64 limits.
    std::int64_t trackedSeconds() const { return m_tracked; }
    // (upright + drifting) / tracked in 0 ... 1; none below 60 tracked seconds.
    std::optional<double> score() const { return m_score; }
    // "today.quality.great", "…good", "…low", or "today.empty" without a score.
    std::string_view qualityKey() const { return qualityKey(m_score); }
    ThemeColor role() const { return role(m_score); }

    static std::string_view qualityKey(std::optional<double> score);
    // upright from 0.8, drifting from 0.6, slouching below, untracked without a score.
    static ThemeColor role(std::optional<double> score);

private:
    std::int64_t m_tracked = 0;
    std::optional<double> m_score;
};

} // namespace nulva
