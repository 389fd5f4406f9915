/*
 * Turns one snapshot of the services into at most one banner. The posture state is asked first;
 * the quiet-time banner gets its chance when the state has nothing to say, so a paused or
 * unpermitted state hides a running call. Texts are looked up while the banner is built, so a
 * language change shows only in a banner built afterwards.
 */
#include "app/statusitem/StatusBannerContent.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Bundle.h"
#include "ui/style/StatusLine.h"

namespace nulva {

namespace {

std::string text(const char* key)
{
    return platform::Bundle::main().localizedString(key);
}

// Every value but notDetermined counts, authorized included, because the system's question can
// then no longer be offered.
bool isDecided(MotionAuthorization authorization)
{
    return authorization != MotionAuthorization::notDetermined;
}

// Leaves the action at none, so there is no button until the caller adds both a title and an
// action.
StatusBannerContent warning(const char* symbol, const char* titleKey, const char* bodyKey)
{
    StatusBannerContent content;
    content.symbol = symbol;
    content.title = text(titleKey);
    content.body = text(bodyKey);
    content.isWarning = true;
    return content;
}

// While a request runs the title stays and the action goes: no button.
void offerAccess(StatusBannerContent& content, bool isRequestingAccess)
{
    content.actionTitle = text("permissions.action.allow");
    content.action = isRequestingAccess ? StatusBannerAction::none : StatusBannerAction::requestAccess;
}

std::optional<StatusBannerContent> stateContent(const StatusBannerInputs& inputs)
{
    switch (inputs.state) {
    case PostureState::needsPermission: {
        // With the decision made, the way forward is the settings; before it, the banner offers
        // the request itself.
        if (isDecided(inputs.authorization)) {
            StatusBannerContent content =
                warning("figure.walk.motion", "status.needsPermission", "popover.needsPermission.body");
            content.actionTitle = text("permissions.openSettings");
            content.action = StatusBannerAction::openSettings;
            return content;
        }
        StatusBannerContent content = warning("figure.walk.motion", "status.needsPermission", "popover.needsPermission.ask");
        offerAccess(content, inputs.isRequestingAccess);
        return content;
    }
    case PostureState::notConnected: {
        // Once access is decided there is nothing to press, just the missing headphones to report.
        if (isDecided(inputs.authorization))
            return warning("airpods.pro", "banner.airpods.title", "popover.notConnected.body");
        StatusBannerContent content = warning("airpods.pro", "banner.airpods.title", "popover.notConnected.ask");
        offerAccess(content, inputs.isRequestingAccess);
        return content;
    }
    case PostureState::unsupportedHeadphones:
        return warning("headphones", "status.unsupported", "popover.unsupported.body");
    case PostureState::learning: {
        // A calibration under way takes this banner off, and nullopt lets quietContent() be tried
        // instead.
        if (inputs.calibrator != CalibrationStatus::Case::idle)
            return std::nullopt;
        StatusBannerContent content;
        content.symbol = "figure.seated.side";
        content.title = text("status.learning");
        content.body = text("popover.learning.body");
        content.actionTitle = text("popover.calibrate");
        content.action = StatusBannerAction::calibrate;
        // The test comes before the clamp because std::clamp passes a NaN through. A progress of
        // 1.2 becomes 1.0, while an infinite one leaves the bar out.
        if (std::isfinite(inputs.learningProgress))
            content.progress = std::clamp(inputs.learningProgress, 0.0, 1.0);
        return content;
    }
    case PostureState::paused: {
        StatusBannerContent content;
        content.symbol = "pause.circle";
        content.title = statusLine(PostureState::paused, std::nullopt, std::nullopt, inputs.now, inputs.pausedUntil);
        content.body = text("popover.paused.body");
        content.actionTitle = text("popover.resume");
        content.action = StatusBannerAction::resume;
        return content;
    }
    // These states are spelled out without a default, so a compiler that checks enum switches can
    // point out a newly added state.
    case PostureState::away:
    case PostureState::upright:
    case PostureState::drifting:
    case PostureState::slouching:
    case PostureState::exercising:
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<StatusBannerContent> quietContent(const StatusBannerInputs& inputs)
{
    // A quiet reason alone is not enough: outside the tracking states it is ignored.
    if (!isTracking(inputs.state) || !inputs.quietReason)
        return std::nullopt;
    StatusBannerContent content;
    content.symbol = "bell.slash";
    switch (inputs.quietReason->kind()) {
    case MeetingMonitor::Reason::Kind::call:
        content.title = platform::Bundle::main().localizedFormat("banner.quiet.call %@", {inputs.quietReason->name()});
        break;
    case MeetingMonitor::Reason::Kind::fullScreen:
        content.title = text("banner.quiet.fullScreen");
        break;
    }
    content.body = text("banner.quiet.body");
    return content;
}

} // namespace

std::optional<StatusBannerContent> statusBannerContent(const StatusBannerInputs& inputs)
{
    if (auto content = stateContent(inputs))
        return content;
    return quietContent(inputs);
}

} // namespace nulva
