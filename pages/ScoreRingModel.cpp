/*
 * Screens the score once, on construction, so that arc, colour and label agree on whether there is
 * one.
 */
#include "pages/ScoreRingModel.h"

#include <cmath>

#include "pages/PageText.h"
#include "ui/style/DayScore.h"
#include "ui/style/Formatting.h"

namespace nulva {

ScoreRingModel::ScoreRingModel(std::optional<double> score)
{
    // Infinities are left out as well as NaN.
    if (score && std::isfinite(*score))
        m_score = score;
}

ThemeColor ScoreRingModel::arcRole() const
{
    return DayScore::role(m_score);
}

std::string ScoreRingModel::label() const
{
    return m_score ? formatPercent(*m_score) : std::string(noDataText);
}

} // namespace nulva
