#pragma once

#include <optional>
#include <string>

#include "exercises/HeadStage.h"
#include "exercises/HeadTint.h"
#include "platform/foundation/Date.h"
#include "posture/CalibrationStatus.h"
#include "posture/MotionAuthorization.h"
#include "posture/PostureState.h"
#include "posture/SensitivityPreset.h"

namespace nulva {

// The calibration row's detail, first match wins: never calibrated; a learned baseline (no
// date); else the date and time of the calibration in the interface language.
std::string calibrationText(std::optional<platform::Date> calibratedAt, bool isLearned);

// The calibration row's buttons: relearn only with a baseline, neither while a capture runs,
// calibrate only with motion access; the feedback line while the calibrator is not idle.
struct CalibrationButtons {
    bool showsRelearn = false;
    bool relearnEnabled = false;
    bool calibrateEnabled = false;
    bool showsFeedback = false;
    bool operator==(const CalibrationButtons&) const = default;
};
CalibrationButtons calibrationButtons(bool hasBaseline, const CalibrationStatus& status, MotionAuthorization access);

// The custom-values card is there only while the preset is custom.
bool showsCustomValues(SensitivityPreset preset);

// One custom-value slider: whole steps of 1 over its range, its readout the value truncated.
struct SliderSpec {
    const char* titleKey;
    int minimum;
    int maximum;
    const char* formatKey;
    const char* identifier;
};
inline constexpr SliderSpec thresholdSlider{"settings.posture.threshold", 6, 35, "unit.degrees %lld",
                                            "settings.posture.threshold"};
inline constexpr SliderSpec holdSlider{"settings.posture.hold", 3, 120, "unit.seconds %lld", "settings.posture.hold"};
std::string sliderReadout(const SliderSpec& slider, double value);
// The slider's position for a stored value, within its range.
int sliderPosition(const SliderSpec& slider, double value);

// The rule under the preview: the effective threshold and hold, each truncated.
std::string ruleLine(double threshold, double hold);

// The posture preview's head: pitched by the drop (clamped to -25 ... 50 degrees) while
// tracking, tinted by state, faded only while there is nothing to watch (no permission, no
// headphones, unsupported ones); the gauge in place of the hint while tracking with a drop.
struct PreviewLook {
    double pitch = 0;
    HeadTint tint = HeadTint::idle;
    bool isFaded = false;
    bool showsGauge = false;
    bool statusIsSlouching = false;
    bool operator==(const PreviewLook&) const = default;
};
PreviewLook previewLook(PostureState state, std::optional<double> drop);

// A head seen in profile (where a forward drop shows best), pitched and tinted, standing still.
HeadStage profileStage(double pitch, HeadTint tint);

} // namespace nulva
