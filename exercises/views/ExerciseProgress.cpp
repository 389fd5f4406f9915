/*
 * Draws a row of equal segments, each a track with a fill growing from its left edge. present()
 * sets the targets of one AnimatedValue per segment, their callbacks ask for repaints, and
 * paintEvent draws whatever values they have reached.
 */
#include "exercises/views/ExerciseProgress.h"

#include <algorithm>

#include <QPainter>

#include "ui/theme/Theme.h"

namespace nulva {

ExerciseProgress::ExerciseProgress(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("player.progress"));
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

ExerciseProgress::~ExerciseProgress() = default;

QSize ExerciseProgress::sizeHint() const
{
    return {100, barHeight};
}

void ExerciseProgress::present(const std::vector<double>& fills, int repsDone, const QString& label)
{
    // Worked out before the members below are overwritten. The first call and a changed number of
    // segments jump, as there is no earlier state to move from.
    const bool spring = m_repsDone && *m_repsDone != repsDone && fills.size() == m_fills.size();
    m_repsDone = repsDone;
    if (fills.size() != m_fills.size()) {
        m_fills.clear();
        for (std::size_t i = 0; i < fills.size(); ++i)
            m_fills.push_back(std::make_unique<AnimatedValue>(this, 0.0, [this] { update(); }));
        // New segments, even empty ones, are drawn.
        update();
    }
    for (std::size_t i = 0; i < fills.size(); ++i) {
        // Compared with the target, not the value shown: a repeated present() with equal fills
        // lets a running spring finish instead of cutting it short with set().
        if (m_fills[i]->target() == fills[i])
            continue;
        if (spring)
            m_fills[i]->springTo(fills[i], AnimatedValue::Spring::quick);
        else
            m_fills[i]->set(fills[i]);
    }
    setAccessibleName(label);
}

std::vector<double> ExerciseProgress::fills() const
{
    std::vector<double> values;
    for (const auto& fill : m_fills)
        values.push_back(fill->value());
    return values;
}

void ExerciseProgress::paintEvent(QPaintEvent*)
{
    if (m_fills.empty())
        return;
    QPainter painter(this);
    const int count = int(m_fills.size());
    // The gaps come off first: 4 segments in a width of 360 are (360 - 2 * 3) / 4 = 88.5 wide, and
    // the second starts at 90.5.
    const qreal segment = (width() - spacing * (count - 1)) / qreal(count);
    const QColor track = Theme::color(ThemeColor::track, this);
    const QColor green = Theme::color(ThemeColor::green, this);
    for (int i = 0; i < count; ++i) {
        const QRectF area(i * (segment + spacing), 0, segment, height());
        painter.fillRect(area, track);
        // Clamped so that a spring passing its target cannot paint into the next segment.
        const double fill = std::clamp(m_fills[std::size_t(i)]->value(), 0.0, 1.0);
        if (fill > 0)
            painter.fillRect(QRectF(area.topLeft(), QSizeF(segment * fill, height())), green);
    }
}

} // namespace nulva
