#pragma once

#include <array>
#include <functional>
#include <optional>

#include "platform/combine/Combine.h"
#include "platform/foundation/Hold.h"
#include "platform/foundation/Lifetime.h"

namespace nulva {

class CalibrationStore;
class HeadphoneRoute;
class MotionHub;

// The onboarding's step machine: five steps walked forward and back, a pending open-at-login
// choice applied each time basics is left forward, and one hold of the head-motion stream
// taken once motion is authorized, so that the headphone row and the head are live. While it
// lives, the calibration in use follows the headphones connected. Main thread only.
class OnboardingModel {
public:
    enum class Step {
        welcome,
        basics,
        permissions,
        calibrate,
        preferences,
    };
    static constexpr std::array<Step, 5> allSteps = {
        Step::welcome, Step::basics, Step::permissions, Step::calibrate, Step::preferences,
    };
    // 0 … 4; anything else is no step.
    static std::optional<Step> stepFromRaw(int raw);
    static int rawValue(Step step) { return static_cast<int>(step); }

    // The login item as the pending choice is applied to it.
    struct LoginItem {
        // Re-reads the system's state.
        std::function<void()> refresh;
        std::function<bool()> isEnabled;
        std::function<void(bool)> setEnabled;
    };

    // Starts the route and both watches at once.
    OnboardingModel(MotionHub& hub, HeadphoneRoute& route, CalibrationStore& calibration, LoginItem loginItem);
    // Gives back the hold.
    ~OnboardingModel();

    OnboardingModel(const OnboardingModel&) = delete;
    OnboardingModel& operator=(const OnboardingModel&) = delete;

    platform::Published<Step> step{Step::welcome};
    // Shown as the basics step's switch; applied only when basics is left forward.
    platform::Published<bool> opensAtLogin{true};
    // Called by advance on the last step.
    std::function<void()> onFinish;

    // Nothing on welcome.
    void back();
    // The next step; on preferences calls onFinish and stays.
    void advance();
    // Off leaves the login item as it is; on enables it unless the refreshed state already is.
    void applyLoginItem();
    // Ends both watches and gives back the hold, once.
    void releaseMotion();

    bool holdsMotion() const { return m_motionHold.isHeld(); }
    bool watches() const { return m_authorizationWatch.has_value(); }
    MotionHub& hub() const { return m_hub; }

private:
    MotionHub& m_hub;
    LoginItem m_loginItem;
    platform::Hold m_motionHold;
    std::optional<platform::AnyCancellable> m_authorizationWatch;
    std::optional<platform::AnyCancellable> m_routeWatch;
    platform::Lifetime m_lifetime;
};

} // namespace nulva
