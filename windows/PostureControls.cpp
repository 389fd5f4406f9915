/*
 * Turns posture settings and live posture readings into the texts, button flags and head look that
 * the posture controls draw. The functions keep nothing between calls and look up their words each
 * time. Slider readout, slider position and rule line all pass their numbers through truncated, so
 * they drop fractions and treat non-finite values in the same way.
 */
#include "windows/PostureControls.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/foundation/Bundle.h"
#include "ui/style/Formatting.h"

namespace nulva {

namespace {

std::int64_t truncated(double value)
{
    // NaN could pass through std::clamp unchanged, and converting it to an integer is undefined,
    // so it gives 0, as do the infinities.
    if (!std::isfinite(value))
        return 0;
    // The bounds keep the cast inside the 64-bit range; 14.9 becomes 14 and -0.5 becomes 0.
    return static_cast<std::int64_t>(std::trunc(std::clamp(value, -1e15, 1e15)));
}

} // namespace

std::string calibrationText(std::optional<platform::Date> calibratedAt, bool isLearned)
{
    const platform::Bundle& bundle = platform::Bundle::main();
    if (!calibratedAt)
        return bundle.localizedString("settings.posture.calibration.none");
    if (isLearned)
        return bundle.localizedString("settings.posture.calibration.learned");
    return bundle.localizedFormat("settings.posture.calibration.at %@", {formatDateTimeAbbreviated(*calibratedAt)});
}

CalibrationButtons calibrationButtons(bool hasBaseline, const CalibrationStatus& status, MotionAuthorization access)
{
    const bool capturing = status.isCapturing();
    return {hasBaseline, hasBaseline && !capturing, access == MotionAuthorization::authorized && !capturing,
            status.kind() != CalibrationStatus::Case::idle};
}

bool showsCustomValues(SensitivityPreset preset)
{
    return preset == SensitivityPreset::custom;
}

std::string sliderReadout(const SliderSpec& slider, double value)
{
    return platform::Bundle::main().localizedFormat(slider.formatKey, {truncated(value)});
}

int sliderPosition(const SliderSpec& slider, double value)
{
    // Clamped before narrowing to int: on thresholdSlider a stored 40.7 becomes 40, then 35,
    // though sliderReadout still says 40.
    return static_cast<int>(std::clamp<std::int64_t>(truncated(value), slider.minimum, slider.maximum));
}

std::string ruleLine(double threshold, double hold)
{
    return platform::Bundle::main().localizedFormat("sensitivity.detail %lld %lld", {truncated(threshold), truncated(hold)});
}

PreviewLook previewLook(PostureState state, std::optional<double> drop)
{
    PreviewLook look;
    // A missing or non-finite drop counts as not tracking, so the head stays level and the gauge
    // hidden whatever the state.
    const bool tracking = isTracking(state) && drop && std::isfinite(*drop);
    // A drop is a negative pitch: 60 is clamped to 50 and gives -50, while -30 gives 25.
    if (tracking)
        look.pitch = -std::clamp(*drop, -25.0, 50.0);
    switch (state) {
    case PostureState::learning:
    case PostureState::upright:
    case PostureState::exercising: look.tint = HeadTint::upright; break;
    case PostureState::drifting: look.tint = HeadTint::drifting; break;
    case PostureState::slouching: look.tint = HeadTint::slouching; break;
    default: look.tint = HeadTint::idle;
    }
    look.isFaded = state == PostureState::needsPermission || state == PostureState::notConnected ||
                   state == PostureState::unsupportedHeadphones;
    look.showsGauge = tracking;
    look.statusIsSlouching = state == PostureState::slouching;
    return look;
}

HeadStage profileStage(double pitch, HeadTint tint)
{
    HeadStage stage;
    stage.pose.pitch = pitch;
    stage.tint = tint;
    stage.camera = HeadCamera::profile;
    return stage;
}

} // namespace nulva
