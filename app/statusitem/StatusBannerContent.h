#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Date.h"
#include "posture/CalibrationStatus.h"
#include "posture/MeetingMonitor.h"
#include "posture/MotionAuthorization.h"
#include "posture/PostureState.h"

namespace nulva {

// What the status banner offers to do.
enum class StatusBannerAction {
    none,
    openSettings,
    requestAccess,
    calibrate,
    resume,
};

// Everything the banner reads of the services at one moment.
struct StatusBannerInputs {
    PostureState state = PostureState::notConnected;
    MotionAuthorization authorization = MotionAuthorization::notDetermined;
    bool isRequestingAccess = false;
    CalibrationStatus::Case calibrator = CalibrationStatus::Case::idle;
    double learningProgress = 0;
    std::optional<MeetingMonitor::Reason> quietReason;
    std::optional<platform::Date> pausedUntil;
    platform::Date now;
};

// One banner: localised texts, the symbol, the action offered (a button shows only with
// both a title and an action), the colour set and the learning progress.
struct StatusBannerContent {
    std::string symbol;
    std::string title;
    std::string body;
    std::optional<std::string> actionTitle;
    StatusBannerAction action = StatusBannerAction::none;
    bool isWarning = false;
    // 0 ... 1.
    std::optional<double> progress;

    bool hasButton() const { return actionTitle.has_value() && action != StatusBannerAction::none; }
    bool operator==(const StatusBannerContent&) const = default;
};

// The state's own banner, else the quiet-time banner in the tracking states, else none.
// A non-finite learning progress shows no bar.
std::optional<StatusBannerContent> statusBannerContent(const StatusBannerInputs& inputs);

} // namespace nulva
