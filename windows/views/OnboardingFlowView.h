#pragma once

#include <QWidget>

#include "platform/combine/Combine.h"
#include "ui/theme/AnimatedValue.h"
#include "windows/OnboardingModel.h"
#include "windows/WindowServices.h"

class QGraphicsOpacityEffect;
class QLabel;
class QScrollArea;

namespace nulva {

class NulvaPrimaryButton;
class NulvaSecondaryButton;
class OnboardingStepIndicator;
class WindowShell;

// The onboarding window's content, 600 × 488: the current step's page, scrolling when taller
// than its place, over a footer with Back, the step dots and Next (Finish on the last step).
// A step change cross-fades the pages. Built afresh on a language change, on the step the
// model holds.
class OnboardingFlowView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int width = 600;
    static constexpr int height = 488;

    OnboardingFlowView(OnboardingModel& model, const WindowServices& services, WindowShell& shell,
                       QWidget* parent = nullptr);
    ~OnboardingFlowView() override;

    // The current step's view.
    QWidget* page() const { return m_page; }
    QScrollArea* scrollArea() const { return m_scroll; }
    NulvaSecondaryButton* backButton() const { return m_back; }
    NulvaPrimaryButton* primaryButton() const { return m_primary; }
    OnboardingStepIndicator* indicator() const { return m_indicator; }
    // The old page fading out over the new one, while it does.
    bool isCrossFading() const;

    // Next or Finish, as Return and Enter press it.
    void triggerPrimary();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showStep(OnboardingModel::Step step, bool animated);
    QWidget* makePage(OnboardingModel::Step step);

    OnboardingModel& m_model;
    WindowServices m_services;
    WindowShell& m_shell;
    QScrollArea* m_scroll;
    QWidget* m_page = nullptr;
    QWidget* m_footer;
    NulvaSecondaryButton* m_back;
    NulvaPrimaryButton* m_primary;
    OnboardingStepIndicator* m_indicator;
    QLabel* m_fade;
    QGraphicsOpacityEffect* m_fadeOpacity;
    AnimatedValue m_fadeOut;
    std::optional<OnboardingModel::Step> m_shown;
};

} // namespace nulva
