/*
 * Draws a row of dots, one per onboarding step, with the dot of the current step stretched into a
 * capsule. setStep records the new step at once and springs m_position, a fractional dot index,
 * towards it; the callback given to m_position asks for a repaint. paintEvent takes each shape
 * from capsule and each colour from the same distance to m_position, so the two move together.
 */
#include "windows/views/OnboardingStepIndicator.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "ui/theme/Theme.h"
#include "windows/OnboardingPages.h"

namespace nulva {

OnboardingStepIndicator::OnboardingStepIndicator(OnboardingModel::Step step, QWidget* parent)
    : QWidget(parent)
    , m_step(step)
    , m_position(this, OnboardingModel::rawValue(step), [this] { update(); })
{
    setObjectName(QStringLiteral("onboarding.stepIndicator"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QString::fromStdString(stepIndicatorText(step)));
    setFixedSize(sizeHint());
}

void OnboardingStepIndicator::setStep(OnboardingModel::Step step)
{
    if (step == m_step)
        return;
    m_step = step;
    setAccessibleName(QString::fromStdString(stepIndicatorText(step)));
    m_position.springTo(OnboardingModel::rawValue(step), AnimatedValue::Spring::quick);
}

QRectF OnboardingStepIndicator::capsule(int index) const
{
    // Each dot widens by how near the moving position is to it, so the stretch passes from
    // one dot to the next as the step changes.
    double x = 0;
    // The widths are summed from dot 0 because the earlier dots may be stretched too. At position
    // 1.25, dot 1 is 6 + 12 × 0.75 = 15 wide and dot 2 is 6 + 12 × 0.25 = 9: together 24, as at
    // rest, so the dots after them stay in place.
    for (int i = 0; i <= index; ++i) {
        const double nearness = std::clamp(1.0 - std::abs(m_position.value() - i), 0.0, 1.0);
        const double width = dot + (currentWidth - dot) * nearness;
        if (i == index)
            return {x, (height() - dot) / 2.0, width, double(dot)};
        x += width + spacing;
    }
    return {};
}

QSize OnboardingStepIndicator::sizeHint() const
{
    const int count = int(OnboardingModel::allSteps.size());
    // With five steps this is 18 + 4 × 6 + 4 × 4 = 58 wide and 10 high, which leaves 2 above and
    // below the dots.
    return {currentWidth + (count - 1) * dot + (count - 1) * spacing, dot + 4};
}

void OnboardingStepIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QColor accent = Theme::color(ThemeColor::accent, this);
    const QColor track = Theme::color(ThemeColor::track, this);
    for (int i = 0; i < int(OnboardingModel::allSteps.size()); ++i) {
        const QRectF rect = capsule(i);
        const double nearness = std::clamp(1.0 - std::abs(m_position.value() - i), 0.0, 1.0);
        QColor fill = track;
        // Red, green and blue each go from track at nearness 0 to accent at nearness 1; the alpha
        // stays that of track.
        fill.setRedF(float(track.redF() + (accent.redF() - track.redF()) * nearness));
        fill.setGreenF(float(track.greenF() + (accent.greenF() - track.greenF()) * nearness));
        fill.setBlueF(float(track.blueF() + (accent.blueF() - track.blueF()) * nearness));
        painter.setBrush(fill);
        painter.drawRoundedRect(rect, dot / 2.0, dot / 2.0);
    }
}

} // namespace nulva
