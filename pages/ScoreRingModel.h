#pragma once

#include <optional>
#include <string>

#include "ui/style/ThemeColor.h"

namespace nulva {

// The score ring: a track, an arc from twelve o'clock clockwise over the score's share of
// the circle, and the score written in the middle. A score that is not a number counts as
// none.
class ScoreRingModel {
public:
    explicit ScoreRingModel(std::optional<double> score);

    std::optional<double> score() const { return m_score; }
    // The arc's share of the circle: the score itself (not clamped), 0 without one.
    double arc() const { return m_score.value_or(0.0); }
    // upright from 0.8, drifting from 0.6, slouching below, untracked without a score.
    ThemeColor arcRole() const;
    // The percentage, or "-" without a score.
    std::string label() const;

private:
    std::optional<double> m_score;
};

} // namespace nulva
