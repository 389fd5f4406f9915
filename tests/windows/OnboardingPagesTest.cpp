/*
 * Checks the functions behind the onboarding pages against tables of inputs and expected results,
 * and the 3, 2, 1 countdown against simulated time. The table tests walk a local Case array, and
 * where a row has a name, step or time it is put in a SCOPED_TRACE so that a failure tells which
 * row broke. Text comparisons need the main bundle set to English first, because that language is
 * shared state. The countdown tests move a virtual run loop by hand and read what happened from a
 * journal that the two countdown callbacks write to.
 */
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "windows/OnboardingCountdown.h"
#include "windows/OnboardingPages.h"

namespace nulva::test {
namespace {

using Step = OnboardingModel::Step;

std::string englishText(const char* key)
{
    return platform::Bundle::main().localizedString(key, "en");
}

TEST(OnboardingFooterTest, BackEverywhereButWelcomeAndOnePrimaryButtonThatFollowsTheStep)
{
    struct Case {
        Step step;
        bool back;
        std::string title;
        std::string identifier;
        std::string dots;
    };
    const Case cases[] = {
        {Step::welcome, false, "onboarding.next", "onboarding.toolbar.next", "Step 1 of 5"},
        {Step::basics, true, "onboarding.next", "onboarding.toolbar.next", "Step 2 of 5"},
        {Step::permissions, true, "onboarding.next", "onboarding.toolbar.next", "Step 3 of 5"},
        {Step::calibrate, true, "onboarding.next", "onboarding.toolbar.next", "Step 4 of 5"},
        {Step::preferences, true, "onboarding.finish", "onboarding.toolbar.finish", "Step 5 of 5"},
    };
    // The step indicator is compared as finished English text, so the language has to be set
    // before the loop. The button titles are compared as keys and do not depend on it.
    platform::Bundle::main().setLanguage("en");
    for (const Case& c : cases) {
        SCOPED_TRACE(OnboardingModel::rawValue(c.step));
        EXPECT_EQ(showsBackButton(c.step), c.back);
        EXPECT_EQ(primaryButton(c.step).titleKey, c.title);
        EXPECT_EQ(primaryButton(c.step).identifier, c.identifier);
        EXPECT_EQ(stepIndicatorText(c.step), c.dots);
    }
}

platform::Date demoMoment(double seconds)
{
    return platform::Date::fromReferenceInterval(seconds);
}

// The expected index is the number of whole 1.6 s periods since the reference date, modulo six.
// For 4.0 that is 2.5 periods, so sample 2; for 10.4 it is 6.5 periods, so 6, which wraps to
// sample 0.
TEST(OnboardingDemoTest, SixSamplesOfOnePointSixSecondsFromTheReferenceDate)
{
    struct Case {
        double seconds;
        int index;
    };
    // Halfway through each sample, and just either side of a change.
    const Case cases[] = {
        {0.8, 0}, {2.4, 1}, {4.0, 2}, {5.6, 3}, {7.2, 4}, {8.8, 5}, {10.4, 0},
        {1.59, 0}, {1.61, 1}, {9.59, 5}, {9.61, 0},
        {9.6 * 1e7 + 2.4, 1},
        // Before 2001 the count runs on backwards, still within the table.
        {-0.8, 5}, {-2.4, 4},
    };
    // The negative rows need rounding down and a wrap to a non-negative index. -2.4 is -1.5
    // periods, which floors to -2 and wraps to 4; truncating and a plain % could give a negative
    // index into the table. The large row is a whole number of 9.6 s rounds plus 2.4, so it must
    // still land on sample 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(onboardingDemoIndex(demoMoment(c.seconds), false), c.index);
        EXPECT_EQ(onboardingDemoIndex(demoMoment(c.seconds), true), 0) << "Reduce Motion keeps it upright";
    }
    // Just past the change, so the tick there finds the new sample.
    for (const double at : {2.0, 3.0, 3.21}) {
        // The moment 2.0 lies in sample 1, which ends at 3.2, so the next date must fall just
        // after 3.2. From 3.21, a moment after a change, the wait is almost a full period. The
        // 0.02 leaves room for the small step past the boundary, and the modulo covers the wrap
        // from sample 5 to 0.
        const platform::Date next = nextOnboardingDemoSample(demoMoment(at));
        EXPECT_GT(next - demoMoment(at), 0);
        EXPECT_LE(next - demoMoment(at), onboardingDemoPeriod + 0.02);
        EXPECT_EQ(onboardingDemoIndex(next, false), (onboardingDemoIndex(demoMoment(at), false) + 1) % 6) << at;
    }
}

TEST(OnboardingDemoTest, TheHeadNodsThroughDriftingToSlouchingAndBack)
{
    std::vector<double> pitches;
    std::vector<HeadTint> tints;
    for (int i = 0; i < 6; ++i) {
        // Each sample is read at its midpoint, 0.8 s in, so rounding in i * 1.6 cannot push the
        // lookup into a neighbouring sample.
        const OnboardingDemoSample sample =
            onboardingDemoSamples[std::size_t(onboardingDemoIndex(demoMoment(i * 1.6 + 0.8), false))];
        pitches.push_back(headPitchForDrop(sample.pitch));
        tints.push_back(sample.tint);
    }
    // The samples hold drops, which headPitchForDrop turns into pitches of the opposite sign, so a
    // lowered head comes out negative. The tints are compared separately, because samples 0, 4 and
    // 5 share a pitch and a tint, and so do 2 and 3.
    EXPECT_EQ(pitches, (std::vector<double>{0, -14, -26, -26, 0, 0}));
    EXPECT_EQ(tints, (std::vector<HeadTint>{HeadTint::upright, HeadTint::drifting, HeadTint::slouching,
                                            HeadTint::slouching, HeadTint::upright, HeadTint::upright}));
}

// The expected pitch is the attitude's first angle minus the baseline's, held between -50 and 25.
// With a baseline of -4 and an attitude of -16 it is -12. A missing baseline counts as 0, while a
// missing or NaN attitude gives a level head.
TEST(OnboardingCalibratePageTest, TheLiveHeadShowsTheDropBelowTheBaselineClamped)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::optional<HeadAttitude> baseline;
        std::optional<HeadAttitude> attitude;
        double pitch;
    };
    const Case cases[] = {
        {"no attitude: level", HeadAttitude{5, 0, 0}, std::nullopt, 0},
        {"no baseline counts as level", std::nullopt, HeadAttitude{-10, 0, 0}, -10},
        {"dropped below the baseline", HeadAttitude{-4, 0, 0}, HeadAttitude{-16, 0, 0}, -12},
        {"tilted back", HeadAttitude{0, 0, 0}, HeadAttitude{10, 0, 0}, 10},
        {"a drop beyond 50 stops there", HeadAttitude{0, 0, 0}, HeadAttitude{-70, 0, 0}, -50},
        {"back beyond 25 stops there", HeadAttitude{0, 0, 0}, HeadAttitude{40, 0, 0}, 25},
        {"a non-finite attitude is level", HeadAttitude{0, 0, 0}, HeadAttitude{nan, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(calibrateHeadPitch(c.baseline, c.attitude), c.pitch);
    }
}

TEST(OnboardingCalibratePageTest, StatusLineAndButtonFollowTheCalibratorBaselineAndConnection)
{
    using Line = CalibrateStatusLine;
    struct Case {
        const char* name;
        CalibrationStatus status;
        bool baseline;
        bool connected;
        Line line;
    };
    const Case cases[] = {
        {"capturing", CalibrationStatus::capturing(0.4), true, true, Line::feedback},
        {"failed without headphones", CalibrationStatus::failed(CalibrationStatus::Failure::noAirPods), false, false,
         Line::feedback},
        {"succeeded", CalibrationStatus::succeeded(), true, true, Line::feedback},
        {"idle, calibrated and connected", CalibrationStatus::idle(), true, true, Line::done},
        {"idle, calibrated, headphones gone", CalibrationStatus::idle(), true, false, Line::later},
        {"idle, never calibrated", CalibrationStatus::idle(), false, true, Line::later},
    };
    // The rows with a status other than idle expect the feedback line, whatever their two flags
    // say. An idle status reaches the done line only with both a baseline and a connection; losing
    // either one gives the later line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(calibrateStatusLine(c.status, c.baseline, c.connected), c.line);
    }

    struct Button {
        bool baseline, connected, counting, capturing;
        std::string title;
        bool enabled;
    };
    const Button buttons[] = {
        {false, true, false, false, "onboarding.calibrate.button", true},
        {true, true, false, false, "onboarding.calibrate.again", true},
        {false, false, false, false, "onboarding.calibrate.button", false},
        {true, true, true, false, "onboarding.calibrate.again", false},
        {false, true, false, true, "onboarding.calibrate.button", false},
    };
    // The title depends on the baseline alone: again when there is one, the first-time text
    // otherwise. The button is enabled only while connected and neither counting nor capturing, so
    // a press cannot start a second run over a running one.
    for (const Button& b : buttons) {
        const CalibrateButton button = calibrateButton(b.baseline, b.connected, b.counting, b.capturing);
        EXPECT_EQ(button.titleKey, b.title);
        EXPECT_EQ(button.enabled, b.enabled) << b.baseline << b.connected << b.counting << b.capturing;
    }
}

TEST(OnboardingCalibratePageTest, TheHeadphoneRowNamesTheRouteOrWaits)
{
    // The expected texts are looked up in English explicitly, so the current language must be
    // English too for the row's own texts to match.
    platform::Bundle::main().setLanguage("en");
    using Trailing = HeadphoneRowContent::Trailing;
    struct Case {
        const char* name;
        bool connected;
        int users;
        std::optional<std::string> output;
        std::string line;
        std::string detail;
        Trailing trailing;
    };
    const Case cases[] = {
        {"connected, named", true, 1, "Pods Pro", "Pods Pro", englishText("permissions.airpods.connected"), Trailing::check},
        {"connected, unnamed", true, 1, std::nullopt, englishText("permissions.airpods.name"),
         englishText("permissions.airpods.connected"), Trailing::check},
        {"held and waiting", false, 1, "Speakers", englishText("onboarding.airpods.waiting"),
         englishText("onboarding.permissions.models"), Trailing::spinner},
        {"not held", false, 0, std::nullopt, englishText("onboarding.airpods.waiting"), englishText("onboarding.permissions.models"),
         Trailing::none},
    };
    // The output name is used only while connected, which is why "Speakers" must not show up in
    // the waiting row. Without a connection the user count picks the trailing mark: one user gives
    // the spinner, none gives nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HeadphoneRowContent row = headphoneRow(c.connected, c.users, c.output);
        EXPECT_EQ(row.name, c.line);
        EXPECT_EQ(row.detail, c.detail);
        EXPECT_EQ(row.trailing, c.trailing);
    }
}

// 3, 2, 1 for a second each on the run loop, then the capture.
class OnboardingCountdownTest : public testing::Test {
protected:
    OnboardingCountdown countdown{[this] { journal.push_back("capture"); }, [this] { journal.push_back("cancel"); }};

    // The number shown at each half second for the given seconds.
    std::vector<std::optional<int>> watch(double seconds)
    {
        // Time moves before the number is read, so the first entry belongs to 0.5 s and not to the
        // start. watch(4) therefore returns eight entries, for 0.5 up to 4.0 s. Steps of one half
        // are exact in binary, so the loop count does not drift.
        std::vector<std::optional<int>> shown;
        for (double t = 0; t < seconds; t += 0.5) {
            loop.advance(0.5);
            shown.push_back(countdown.number().value());
        }
        return shown;
    }

    platform::VirtualRunLoop loop;
    std::vector<std::string> journal;
};

TEST_F(OnboardingCountdownTest, CountsThreeTwoOneThenStartsTheCaptureOnce)
{
    countdown.start();
    EXPECT_EQ(countdown.number().value(), 3);
    // The number changes on the full second itself: the entry at 0.5 s is 3, at 1.0 s already 2,
    // at 2.0 s it is 1, and from 3.0 s on there is none.
    EXPECT_EQ(watch(4), (std::vector<std::optional<int>>{3, 2, 2, 1, 1, std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(journal, std::vector<std::string>{"capture"});
    EXPECT_FALSE(countdown.isCounting());
}

TEST_F(OnboardingCountdownTest, LeavingTheStepAtAnySecondStartsNoCaptureAndCancelsOne)
{
    for (const double at : {0.0, 0.5, 1.0, 1.5, 2.0, 2.5, 2.99}) {
        SCOPED_TRACE(at);
        journal.clear();
        countdown.start();
        loop.advance(at);
        countdown.cancel();
        EXPECT_EQ(countdown.number().value(), std::nullopt);
        // Five seconds outlast a whole countdown, so a tick left over after the cancel would have
        // added a capture to the journal by now.
        loop.advance(5);
        EXPECT_EQ(journal, std::vector<std::string>{"cancel"});
    }
}

TEST_F(OnboardingCountdownTest, StartingAgainCountsFromThreeAndCapturesOnce)
{
    countdown.start();
    loop.advance(2.5);
    countdown.start();
    EXPECT_EQ(countdown.number().value(), 3);
    // The first count would have ended 0.5 s after the restart. An empty journal at 2.9 s shows
    // that its ticks are gone and that the restart reported no cancel; another 0.2 s passes the
    // new end at 3.0 s.
    loop.advance(2.9);
    EXPECT_TRUE(journal.empty());
    loop.advance(0.2);
    EXPECT_EQ(journal, std::vector<std::string>{"capture"});
}

} // namespace
} // namespace nulva::test
