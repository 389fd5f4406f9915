/*
 * Decides what the home page shows and allows from values handed in. The today strip takes its
 * score from the day log once, and its texts all derive from that score.
 */
#include "pages/HomeModel.h"

#include "ui/style/DayScore.h"
#include "ui/style/Formatting.h"

namespace nulva {

bool HomeModel::showsNeckLoad(PostureState state, double load)
{
    // Tracking shows the card even at zero load; otherwise a NaN load fails the comparison and
    // hides it.
    return isTracking(state) || load >= neckLoadThreshold;
}

bool HomeModel::canCalibrate(MotionAuthorization authorization, const CalibrationStatus& status)
{
    return authorization == MotionAuthorization::authorized && !status.isCapturing();
}

TodayStripModel::TodayStripModel(const DayLog& today)
    : m_score(DayScore::of(today).score())
{
}

std::string_view TodayStripModel::qualityKey() const
{
    return DayScore::qualityKey(m_score);
}

std::string TodayStripModel::qualityLine() const
{
    const std::string quality = PageText::localized(std::string(qualityKey())).resolved();
    // Without a score there is no percentage to put in front.
    if (!m_score)
        return quality;
    return formatPercent(*m_score) + " \u00B7 " + quality;
}

PageText TodayStripModel::accessibleLabel() const
{
    if (!m_score)
        return PageText::localized(std::string(qualityKey()));
    return PageText::localized("today.a11y %@", {formatPercent(*m_score)});
}

} // namespace nulva
