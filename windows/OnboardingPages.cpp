/*
 * Turns onboarding state into the values that the views draw. Button titles leave as localization
 * keys, while the step text and the headphone row are looked up here. For the welcome page,
 * onboardingDemoIndex picks the sample for a moment and nextOnboardingDemoSample says when to ask
 * again. Both share one clock, so a redraw needs no stored position.
 */
#include "windows/OnboardingPages.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/foundation/Bundle.h"

namespace nulva {

namespace {

std::string pageText(const char* key)
{
    return platform::Bundle::main().localizedString(key);
}

} // namespace

bool showsBackButton(OnboardingModel::Step step)
{
    return step != OnboardingModel::Step::welcome;
}

OnboardingPrimaryButton primaryButton(OnboardingModel::Step step)
{
    if (step == OnboardingModel::Step::preferences)
        return {"onboarding.finish", "onboarding.toolbar.finish"};
    return {"onboarding.next", "onboarding.toolbar.next"};
}

std::string stepIndicatorText(OnboardingModel::Step step)
{
    // Raw values start at 0 and the text at 1: calibrate, raw value 3, reads as 4 of 5. The 64-bit
    // casts match %lld in the key.
    return platform::Bundle::main().localizedFormat(
        "onboarding.stepOf %lld %lld",
        {std::int64_t(OnboardingModel::rawValue(step) + 1), std::int64_t(OnboardingModel::allSteps.size())});
}

int onboardingDemoIndex(platform::Date at, bool reduceMotion)
{
    if (reduceMotion)
        return 0;
    // At 10 s, 10 / 1.6 floors to 6, and 6 mod 6 is sample 0 again.
    const double periods = std::floor(at.timeIntervalSinceReferenceDate() / onboardingDemoPeriod);
    if (!std::isfinite(periods))
        return 0;
    // fmod keeps the sign: one second before the reference date gives -1, and adding 6 makes it
    // sample 5.
    const double index = std::fmod(periods, double(onboardingDemoSamples.size()));
    // Before 2001 the remainder is negative.
    return int(index < 0 ? index + double(onboardingDemoSamples.size()) : index);
}

platform::Date nextOnboardingDemoSample(platform::Date at)
{
    // At 2.0 s one whole period has passed, so the next change is at 3.2 s and the result at 3.21
    // s.
    const double since = at.timeIntervalSinceReferenceDate();
    // A hundredth past the change: the clock's rounding never lands the tick before it.
    const double next = (std::floor(since / onboardingDemoPeriod) + 1) * onboardingDemoPeriod + 0.01;
    return at + (next - since);
}

double headPitchForDrop(double drop)
{
    // NaN would pass through the clamp unchanged, and an infinite drop is drawn level, not at a
    // limit.
    if (!std::isfinite(drop))
        return 0;
    // A drop of 60 gives -50; a drop of -40, a head tipped back, gives 25.
    return -std::clamp(drop, -25.0, 50.0);
}

double calibrateHeadPitch(const std::optional<HeadAttitude>& baseline, const std::optional<HeadAttitude>& attitude)
{
    if (!attitude)
        return 0;
    // With a baseline pitch of 5 and an attitude pitch of -10 the drop is 15, and the result -15.
    const double drop = (baseline ? baseline->pitch : 0.0) - attitude->pitch;
    // -0 and 0 draw alike; a level head reads as 0.
    return headPitchForDrop(drop) + 0.0;
}

CalibrateStatusLine calibrateStatusLine(const CalibrationStatus& status, bool hasBaseline, bool connected)
{
    // Tested first, so a repeated calibration shows its feedback although an earlier baseline
    // exists.
    if (status.kind() != CalibrationStatus::Case::idle)
        return CalibrateStatusLine::feedback;
    if (hasBaseline && connected)
        return CalibrateStatusLine::done;
    return CalibrateStatusLine::later;
}

CalibrateButton calibrateButton(bool hasBaseline, bool connected, bool counting, bool capturing)
{
    return {hasBaseline ? "onboarding.calibrate.again" : "onboarding.calibrate.button",
            connected && !counting && !capturing};
}

HeadphoneRowContent headphoneRow(bool connected, int streamUsers, const std::optional<std::string>& outputName)
{
    HeadphoneRowContent row;
    if (connected) {
        row.name = outputName ? *outputName : pageText("permissions.airpods.name");
        row.detail = pageText("permissions.airpods.connected");
        row.trailing = HeadphoneRowContent::Trailing::check;
        return row;
    }
    row.name = pageText("onboarding.airpods.waiting");
    row.detail = pageText("onboarding.permissions.models");
    // With a count of 0 the row still reads as waiting, but without a spinner.
    row.trailing = streamUsers >= 1 ? HeadphoneRowContent::Trailing::spinner : HeadphoneRowContent::Trailing::none;
    return row;
}

} // namespace nulva
