/*
 * Moves a head through sample poses with a timer that renews itself. Each tick picks the sample
 * for the current time, gives it to the head view and posts the next tick for the moment the
 * sample changes, so a late tick does not shift those after it. Showing the widget starts the
 * chain; hiding it or Reduce Motion stops it.
 */
#include "windows/views/OnboardingDemoHead.h"

#include <QHideEvent>
#include <QShowEvent>
#include <QVBoxLayout>

#include "exercises/HeadStage.h"
#include "exercises/views/HeadStageView.h"
#include "ui/style/AccessibilityOptions.h"
#include "windows/OnboardingPages.h"
#include "windows/PostureControls.h"

namespace nulva {

namespace {

HeadStage demoHeadStage(const OnboardingDemoSample& sample)
{
    HeadStage stage = profileStage(headPitchForDrop(sample.pitch), sample.tint);
    stage.smoothing = 0.9;
    return stage;
}

} // namespace

OnboardingDemoHead::OnboardingDemoHead(QWidget* parent)
    : QWidget(parent)
    , m_head(new HeadStageView(demoHeadStage(onboardingDemoSamples[0]), 0, false))
{
    setObjectName(QStringLiteral("onboarding.demoHead"));
    setFixedSize(width, height);
    m_head->setUnderlay(ThemeColor::background);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_head);
}

OnboardingDemoHead::~OnboardingDemoHead()
{
    // Ended before the members are destroyed, so a tick still waiting cannot call into a dead
    // object.
    m_lifetime.end();
}

void OnboardingDemoHead::tick()
{
    const platform::Date now = platform::RunLoop::main().now();
    const bool reduceMotion = AccessibilityOptions::shared().reduceMotion.value();
    m_head->setStage(demoHeadStage(onboardingDemoSamples[std::size_t(onboardingDemoIndex(now, reduceMotion))]));
    // Reduce Motion keeps the head upright: nothing to wait for (a change of the setting builds
    // the page again).
    if (reduceMotion) {
        m_next = {};
        m_ticking = false;
        return;
    }
    m_ticking = true;
    // The delay is counted from the same now that chose the sample, so both rest on one reading of
    // the clock.
    m_next = platform::RunLoop::main().postAfter(nextOnboardingDemoSample(now) - now,
                                                 m_lifetime.whileAlive([this] { tick(); }));
}

void OnboardingDemoHead::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Ticks at once, because the pose may be out of date after a time hidden.
    tick();
}

void OnboardingDemoHead::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_next = {};
    m_ticking = false;
}

} // namespace nulva
