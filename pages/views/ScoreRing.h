#pragma once

#include <optional>

#include <QFont>
#include <QWidget>

#include "pages/ScoreRingModel.h"
#include "ui/theme/AnimatedValue.h"

namespace nulva {

// A circular gauge of a score: the track, the arc from twelve o'clock clockwise with round
// caps, and optionally the percentage in the middle. A new score springs to its place.
class ScoreRing final : public QWidget {
    Q_OBJECT

public:
    // Changes of the arc below this share of a turn take effect at once.
    static constexpr double smallestAnimatedChange = 0.005;

    ScoreRing(double lineWidth, bool showsLabel, QFont labelFont, QWidget* parent = nullptr);

    void setScore(std::optional<double> score);
    const ScoreRingModel& model() const { return m_model; }
    // The arc drawn now (mid-animation while the score changes).
    double drawnArc() const { return m_arc.value(); }
    double lineWidth() const { return m_lineWidth; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_lineWidth;
    bool m_showsLabel;
    QFont m_labelFont;
    ScoreRingModel m_model{std::nullopt};
    AnimatedValue m_arc;
};

} // namespace nulva
