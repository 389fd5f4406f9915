/*
 * Rates counted seconds by the share spent upright or drifting. The constructor fixes the tracked
 * sum and the optional score once; the text key and the colour are then derived from that score
 * with the same two thresholds, so they must change together.
 */
#include "ui/style/DayScore.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/SaturatingAdd.h"

namespace nulva {

DayScore::DayScore(const MinuteBucket& totals)
{
    const std::int64_t good = platform::saturatingAdd(totals.upright, totals.drifting);
    m_tracked = platform::saturatingAdd(good, totals.slouching);
    if (m_tracked < minimumTrackedSeconds)
        return;
    // Negative counts (a damaged file) must not make a share outside 0 ... 1.
    const double share = double(good) / double(m_tracked);
    // With upright 200, slouching -130 and no drifting, the share is 200 / 70, about 2.86, and is
    // held at 1.
    m_score = std::isfinite(share) ? std::clamp(share, 0.0, 1.0) : 0.0;
}

DayScore DayScore::of(const DayLog& day)
{
    return DayScore(day.totals());
}

std::string_view DayScore::qualityKey(std::optional<double> score)
{
    if (!score)
        return "today.empty";
    // The unrounded score is compared: 0.796 is still "good", although it rounds to 80%.
    if (*score >= 0.8)
        return "today.quality.great";
    if (*score >= 0.6)
        return "today.quality.good";
    return "today.quality.low";
}

ThemeColor DayScore::role(std::optional<double> score)
{
    if (!score)
        return ThemeColor::untracked;
    if (*score >= 0.8)
        return ThemeColor::upright;
    if (*score >= 0.6)
        return ThemeColor::drifting;
    return ThemeColor::slouching;
}

} // namespace nulva
