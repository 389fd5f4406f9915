/*
 * Drives a head view from the wall clock: each tick sets the pose for the present time and
 * threshold, then waits for the next beat. The pose comes from the clock and not from a count of
 * ticks, so an extra tick after a threshold change leaves the rhythm alone.
 */
#include "windows/views/SensitivityDemo.h"

#include <cmath>

#include <QVBoxLayout>

#include "exercises/views/HeadStageView.h"
#include "ui/style/AccessibilityOptions.h"
#include "windows/PostureControls.h"
#include "windows/SensitivityCards.h"

namespace nulva {

namespace {

HeadStage demoStage(const DemoPose& pose)
{
    HeadStage stage = profileStage(pose.pitch, pose.tint);
    stage.backdrop = HeadBackdrop::background;
    // The head glides between the two poses.
    stage.smoothing = 0.8;
    return stage;
}

} // namespace

SensitivityDemo::SensitivityDemo(double threshold, QWidget* parent)
    : QWidget(parent)
    , m_threshold(threshold)
    , m_head(new HeadStageView(demoStage({}), 0, false))
{
    setObjectName(QStringLiteral("sensitivity.demo"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_head);
    tick();
}

SensitivityDemo::~SensitivityDemo()
{
    // Ended before the members go, so that a waiting tick does not run on a half-destroyed widget.
    m_lifetime.end();
}

void SensitivityDemo::setThreshold(double threshold)
{
    m_threshold = threshold;
    tick();
}

void SensitivityDemo::tick()
{
    const platform::Date now = platform::RunLoop::main().now();
    m_head->setStage(demoStage(
        sensitivityDemoPose(now, m_threshold, AccessibilityOptions::shared().reduceMotion.value())));
    // Just past the next boundary of the shared 1.6 s beat.
    const double since = now.timeIntervalSinceReferenceDate();
    // At since = 10.0 and a beat of 1.6, floor(6.25) + 1 = 7 beats end at 11.2, so the wait is
    // 1.21 s. The added 0.01 puts the tick past the boundary, where the pose has changed.
    const double next = (std::floor(since / demoInterval) + 1) * demoInterval - since + 0.01;
    m_next = platform::RunLoop::main().postAfter(next, m_lifetime.whileAlive([this] { tick(); }));
}

} // namespace nulva
