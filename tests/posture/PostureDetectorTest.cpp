/*
 * Feeds hand-built pitch samples to a PostureDetector and compares the state changes it reports,
 * with their times, against expected lists. No clock runs: each sample carries its own time in
 * seconds, so a boundary can be hit exactly. Sequences are built from runs of constant pitch
 * joined together, then passed to update in order on one detector. A baseline has to be adopted
 * first, because without one the samples leave no trace. The later tests read the detector's
 * fields directly after drops, baseline changes and resets.
 */
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "posture/PostureDetector.h"

namespace nulva {
namespace {

using State = PostureDetector::State;

struct Sample {
    double time;
    double pitch;
};

// Samples every `step` seconds from `from` to `to` (both included), all with one pitch.
std::vector<Sample> run(double from, double to, double pitch, double step = 0.5)
{
    std::vector<Sample> samples;
    // Each time is computed from the index instead of by repeated addition, so rounding doesn't
    // build up and 0 + 20 * 0.5 is exactly 10.0. Equal bounds give one sample, and from above to
    // gives none.
    for (int i = 0; from + i * step <= to; ++i)
        samples.push_back({from + i * step, pitch});
    return samples;
}

std::vector<Sample> concat(std::initializer_list<std::vector<Sample>> parts)
{
    std::vector<Sample> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

constexpr double dropped = -16;    // baseline 0: a drop of 16 (threshold 15)
constexpr double upright = 0;
// Ordered comparisons with NaN are false, so the cases using it pin which branch an unusable
// reading falls into.
const double notANumber = std::nan("");

struct Case {
    std::string name;
    std::vector<Sample> samples;
    // Every non-empty result of update, in order.
    std::vector<std::pair<double, State>> transitions;
    bool headDownIsPositive = false;
};

// The detector is taken by reference, so its timers and state carry over into a second call. Note
// that update takes the pitch before the time, the reverse of the order in Sample.
std::vector<std::pair<double, State>> feed(PostureDetector& detector, const std::vector<Sample>& samples)
{
    std::vector<std::pair<double, State>> results;
    for (const Sample& s : samples) {
        if (auto result = detector.update(s.pitch, s.time))
            results.emplace_back(s.time, *result);
    }
    return results;
}

TEST(PostureDetectorTest, TransitionsFollowTheBoundaryRules)
{
    // The expected times follow from a 10 s hold and a 1.5 s grace. A dip seen at 3 and over by 4
    // lasts 1 s, so the clock still counts from 0 and fires at 10. A dip from 3 to 4.5 uses up the
    // grace, so the drop restarts at 5 and fires at 15. A slouch ends only under 10 degrees, which
    // is 15 less a margin of 5: -10 keeps it, -9.99 ends it.
    const std::vector<Case> cases = {
        {"hold is reached at exactly hold seconds", run(0, 12, dropped), {{10.0, State::slouching}}},
        {"a drop of exactly the threshold counts as dropped", run(0, 12, -15), {{10.0, State::slouching}}},
        {"just under the threshold never counts", run(0, 30, -14.999), {}},
        {"a dip shorter than the grace keeps the clock",
            concat({run(0, 2.5, dropped), run(3, 3.5, upright), run(4, 12, dropped)}),
            {{10.0, State::slouching}}},
        {"a dip of the full grace restarts the drop",
            concat({run(0, 2.5, dropped), run(3, 4.5, upright), run(5, 16, dropped)}),
            {{15.0, State::slouching}}},
        {"the grace also expires in the dropped branch",
            concat({run(0, 0.5, dropped), run(1, 1, upright), run(2.5, 14, dropped)}),
            {{12.5, State::slouching}}},
        {"a gap over 2 s restarts the hold",
            concat({run(0, 4, dropped), run(6.5, 17, dropped)}),
            {{16.5, State::slouching}}},
        {"a gap of exactly 2 s does not",
            concat({run(0, 4, dropped), run(6, 12, dropped)}),
            {{10.0, State::slouching}}},
        {"a NaN pitch is a dip, not a drop",
            concat({run(0, 2, dropped), run(2.5, 4, notANumber), run(4.5, 16, dropped)}),
            {{14.5, State::slouching}}},
        {"looking up is a negative drop", run(0, 30, 20), {}},
        {"slouch ends strictly below threshold minus margin",
            concat({run(0, 10, dropped), run(10.5, 12, -10), run(12.5, 12.5, -9.99)}),
            {{10.0, State::slouching}, {12.5, State::upright}}},
        {"a NaN pitch cannot end a slouch",
            concat({run(0, 10, dropped), run(10.5, 12, notANumber), run(12.5, 12.5, upright)}),
            {{10.0, State::slouching}, {12.5, State::upright}}},
        {"a gap during a slouch keeps it",
            concat({run(0, 11, dropped), run(60, 60, upright)}),
            {{10.0, State::slouching}, {60.0, State::upright}}},
        {"after a slouch the next one needs a full hold again",
            concat({run(0, 10, dropped), run(10.5, 11, upright), run(11.5, 22, dropped)}),
            {{10.0, State::slouching}, {10.5, State::upright}, {21.5, State::slouching}}},
        {"head down positive: a pitch above the baseline is a drop", run(0, 10, 16),
            {{10.0, State::slouching}}, true},
        {"head down positive: a pitch below is looking up", run(0, 30, -16), {}, true},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PostureDetector detector;
        detector.headDownIsPositive = c.headDownIsPositive;
        // With a baseline of 0 the drop is simply the pitch, negated unless head down is positive.
        detector.adoptBaseline(0);
        EXPECT_EQ(feed(detector, c.samples), c.transitions);
        // The running timers live only within upright, and a dip is timed only during a drop.
        if (detector.state != State::upright) {
            EXPECT_FALSE(detector.droppedSince || detector.aboveSince);
        }
        EXPECT_FALSE(detector.aboveSince && !detector.droppedSince);
    }
}

TEST(PostureDetectorTest, WithoutBaselineNothingHappens)
{
    PostureDetector detector;
    EXPECT_TRUE(feed(detector, run(0, 30, dropped)).empty());
    EXPECT_EQ(detector.state, State::uncalibrated);
    EXPECT_FALSE(detector.lastSample);
    EXPECT_FALSE(detector.droppedSince);
}

TEST(PostureDetectorTest, DriftingIsADropBeingTimed)
{
    PostureDetector detector;
    detector.adoptBaseline(10);
    detector.update(10, 0);
    EXPECT_FALSE(detector.isDrifting());
    detector.update(-6, 0.5);
    EXPECT_TRUE(detector.isDrifting());
    detector.update(10, 1.0); // back above, within the grace
    EXPECT_FALSE(detector.isDrifting());
    detector.update(-6, 1.5);
    EXPECT_TRUE(detector.isDrifting());
    // The dip lasted from 1.0 to 1.5, within the grace, so the drop still counts from its first
    // sample at 0.5 although isDrifting was false in between.
    EXPECT_EQ(detector.droppedSince, 0.5);
}

TEST(PostureDetectorTest, OwnerWrites)
{
    PostureDetector detector;
    detector.thresholdDegrees = 10;
    detector.adoptBaseline(0);
    feed(detector, run(0, 3, dropped));
    ASSERT_TRUE(detector.droppedSince);

    // Each block works on its own copy of the same detector, caught 3 s into a drop, so one write
    // can't affect the next check.
    PostureDetector adopted = detector;
    adopted.adoptBaseline(5);
    EXPECT_EQ(adopted.state, State::upright);
    EXPECT_FALSE(adopted.droppedSince);
    EXPECT_EQ(adopted.lastSample, 3.0) << "adopting a baseline keeps the last sample time";

    PostureDetector cleared = detector;
    cleared.clearTimers();
    EXPECT_EQ(cleared.state, State::upright);
    EXPECT_FALSE(cleared.droppedSince);
    EXPECT_FALSE(cleared.lastSample);

    PostureDetector reset = detector;
    reset.resetToDefaults();
    EXPECT_EQ(reset.state, State::uncalibrated);
    EXPECT_FALSE(reset.baselinePitch);
    EXPECT_EQ(reset.thresholdDegrees, 15);
    reset.clearTimers();
    EXPECT_EQ(reset.state, State::uncalibrated) << "cleared timers without a baseline stay uncalibrated";
}

TEST(PostureDetectorTest, ThresholdAndHoldComeFromTheOwner)
{
    PostureDetector detector;
    detector.thresholdDegrees = 20;
    detector.holdSeconds = 30;
    detector.adoptBaseline(0);
    EXPECT_TRUE(feed(detector, run(0, 40, dropped)).empty()) << "16 is under a threshold of 20";
    // The second run continues 0.5 s after the first, on the same detector. A drop of exactly 20
    // now counts, and 40.5 plus the 30 s hold gives 70.5.
    EXPECT_EQ(feed(detector, run(40.5, 71, -20)), (std::vector<std::pair<double, State>>{{70.5, State::slouching}}));
}

} // namespace
} // namespace nulva
