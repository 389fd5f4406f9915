#pragma once

#include <array>
#include <optional>
#include <string>

#include "exercises/HeadTint.h"
#include "platform/foundation/Date.h"
#include "posture/CalibrationStatus.h"
#include "posture/HeadAttitude.h"
#include "windows/OnboardingModel.h"

namespace nulva {

// What the onboarding's footer and pages show, as values: the views only draw them.

// The footer: Back everywhere but on welcome; one primary button whose title and identifier
// follow the step. No button is ever disabled.
bool showsBackButton(OnboardingModel::Step step);
struct OnboardingPrimaryButton {
    const char* titleKey;
    const char* identifier;
};
OnboardingPrimaryButton primaryButton(OnboardingModel::Step step);
// The step dots' accessible text: step n of 5, looked up.
std::string stepIndicatorText(OnboardingModel::Step step);

// The welcome page's nodding head: six samples of 1.6 s, counted from 2001-01-01 UTC, so the
// head drops through drifting to slouching and back every 9.6 s; upright under Reduce Motion.
struct OnboardingDemoSample {
    double pitch;
    HeadTint tint;
};
inline constexpr double onboardingDemoPeriod = 1.6;
inline constexpr std::array<OnboardingDemoSample, 6> onboardingDemoSamples = {{
    {0, HeadTint::upright},
    {14, HeadTint::drifting},
    {26, HeadTint::slouching},
    {26, HeadTint::slouching},
    {0, HeadTint::upright},
    {0, HeadTint::upright},
}};
int onboardingDemoIndex(platform::Date at, bool reduceMotion);
// A moment just past the next change of sample after at.
platform::Date nextOnboardingDemoSample(platform::Date at);

// A forward drop in degrees as the head's pitch: clamped to -25 … 50 and turned down.
double headPitchForDrop(double drop);
// The calibrate page's live head: the drop of the attitude below the baseline (a missing
// baseline counts as level); level without an attitude or with a non-finite one.
double calibrateHeadPitch(const std::optional<HeadAttitude>& baseline, const std::optional<HeadAttitude>& attitude);

// The calibrate page's status line: the calibrator's feedback while it is busy, else done
// when a baseline exists and the headphones are connected, else the hint to do it later.
enum class CalibrateStatusLine {
    feedback,
    done,
    later,
};
CalibrateStatusLine calibrateStatusLine(const CalibrationStatus& status, bool hasBaseline, bool connected);

struct CalibrateButton {
    const char* titleKey;
    bool enabled;
};
CalibrateButton calibrateButton(bool hasBaseline, bool connected, bool counting, bool capturing);

// The headphone row, its texts looked up.
struct HeadphoneRowContent {
    enum class Trailing {
        none,
        spinner,
        check,
    };
    std::string name;
    std::string detail;
    Trailing trailing = Trailing::none;
};
HeadphoneRowContent headphoneRow(bool connected, int streamUsers, const std::optional<std::string>& outputName);

} // namespace nulva
