#pragma once

#include <QWidget>

#include "ui/theme/AnimatedValue.h"
#include "windows/OnboardingModel.h"

namespace nulva {

// One dot per step, the current one stretched to a green capsule; the change springs. Read
// by accessibility as one element, "step n of 5".
class OnboardingStepIndicator final : public QWidget {
    Q_OBJECT

public:
    static constexpr int dot = 6;
    static constexpr int currentWidth = 18;
    static constexpr int spacing = 4;

    explicit OnboardingStepIndicator(OnboardingModel::Step step, QWidget* parent = nullptr);

    void setStep(OnboardingModel::Step step);
    OnboardingModel::Step step() const { return m_step; }
    // The capsule of step i as drawn now.
    QRectF capsule(int index) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    OnboardingModel::Step m_step;
    // The current capsule's place, 0 … 4, between the dots it springs across.
    AnimatedValue m_position;
};

} // namespace nulva
