/*
 * Moves through the steps by index into allSteps and ties two subscriptions to the model: one
 * takes the motion hold when authorization arrives, the other hands the headphones' name to the
 * calibration store. releaseMotion ends both, and may be called well before the destructor calls
 * it again.
 */
#include "windows/OnboardingModel.h"

#include <string>

#include "posture/CalibrationStore.h"
#include "posture/HeadphoneRoute.h"
#include "posture/MotionAuthorization.h"
#include "posture/MotionHub.h"

namespace nulva {

std::optional<OnboardingModel::Step> OnboardingModel::stepFromRaw(int raw)
{
    // Checked before the cast: -1 would become a huge index, and 5 is one past the last step.
    if (raw < 0 || raw >= int(allSteps.size()))
        return std::nullopt;
    return allSteps[std::size_t(raw)];
}

OnboardingModel::OnboardingModel(MotionHub& hub, HeadphoneRoute& route, CalibrationStore& calibration,
                                 LoginItem loginItem)
    : m_hub(hub)
    , m_loginItem(std::move(loginItem))
{
    // The hop is dropped with the watch: a value queued before releaseMotion never takes a
    // hold that nobody would give back.
    m_authorizationWatch = hub.authorization().publisher().receiveOnMain().sink(
        m_lifetime.whileAlive([this](const MotionAuthorization& authorization) {
            if (authorization != MotionAuthorization::authorized || m_motionHold.isHeld())
                return;
            m_motionHold = m_hub.hold();
        }));
    route.start();
    // The store is captured by reference, so it must outlive this watch.
    m_routeWatch = route.outputName.sink(
        [&calibration](const std::optional<std::string>& name) { calibration.selectDevice(name); });
}

OnboardingModel::~OnboardingModel()
{
    releaseMotion();
    m_lifetime.end();
}

void OnboardingModel::back()
{
    if (step.value() == Step::welcome)
        return;
    step = allSteps[std::size_t(rawValue(step.value()) - 1)];
}

void OnboardingModel::advance()
{
    if (step.value() == Step::preferences) {
        // A copy: finishing may destroy this model.
        if (auto finish = onFinish)
            finish();
        return;
    }
    if (step.value() == Step::basics)
        applyLoginItem();
    // preferences has returned above, so the highest index reached is 4, from calibrate at 3.
    step = allSteps[std::size_t(rawValue(step.value()) + 1)];
}

void OnboardingModel::applyLoginItem()
{
    if (!opensAtLogin.value())
        return;
    // Re-read first, so that isEnabled answers from the present state. Without an isEnabled
    // callback the item counts as off.
    if (m_loginItem.refresh)
        m_loginItem.refresh();
    const bool enabled = m_loginItem.isEnabled && m_loginItem.isEnabled();
    if (!enabled && m_loginItem.setEnabled)
        m_loginItem.setEnabled(true);
}

void OnboardingModel::releaseMotion()
{
    // The watch goes before the hold, or a later authorization value could take the hold again.
    m_authorizationWatch.reset();
    m_routeWatch.reset();
    m_motionHold.release();
}

} // namespace nulva
