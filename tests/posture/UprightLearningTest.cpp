/*
 * Checks how an upright head posture is learned from pitch and roll samples, first on the bare
 * learner, then with the learning tied to a calibration store and a motion hub. Samples are fed by
 * hand, and results come back as baselines that the store publishes and the fixture collects. Time
 * is virtual, so long absences cost no real waiting. A device is selected before the learning is
 * made, and the learning must be gone before the store it was built on is replaced.
 */
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FakeMotionSource.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "posture/CalibrationStore.h"
#include "posture/MotionHub.h"
#include "posture/UprightLearner.h"
#include "posture/UprightLearning.h"

namespace nulva {
namespace {

TEST(UprightLearnerTest, PercentileInterpolatesBetweenClosestRanks)
{
    struct Case {
        std::vector<double> values;
        double q;
        double expected;
    };
    // The position is q * (n - 1) in the sorted values: 0.85 over four values gives 2.55, hence 3
    // + 0.55 * (4 - 3) = 3.55. Input may be unsorted, and an empty list gives 0.
    const std::vector<Case> cases = {
        {{}, 0.85, 0},
        {{7}, 0.85, 7},
        {{4, 1, 3, 2}, 0.85, 3.55}, // position 2.55 between 3 and 4
        {{4, 1, 3, 2}, 0.5, 2.5},
        {{1, 2, 3}, 0.5, 2},
        {{5, 5, 9}, 1.0, 9},
        {{-3, 8}, 0, -3},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(UprightLearner::percentile(c.values, c.q), c.expected) << "q=" << c.q;
}

TEST(UprightLearnerTest, FirstEstimateIsClampedPitchPercentileAndMedianRoll)
{
    struct Case {
        double pitch;
        double expectedPitch;
    };
    // Pitch is limited to the range -25 to 25, so 30 and -40 end at the limits while 12 passes
    // unchanged.
    for (const Case c : {Case{30, 25}, Case{-40, -25}, Case{12, 12}}) {
        UprightLearner learner;
        // The first estimate needs 120 samples. The rolls cycle through 0, 1, 2; with the last
        // sample there are 40 zeros, 41 ones and 39 twos, so the median is 1.
        for (int i = 0; i < 119; ++i)
            EXPECT_FALSE(learner.add(c.pitch, i % 3));
        EXPECT_TRUE(learner.add(c.pitch, 1));
        ASSERT_TRUE(learner.estimate());
        EXPECT_EQ(learner.estimate()->pitch, c.expectedPitch);
        EXPECT_EQ(learner.estimate()->roll, 1);
    }
}

TEST(UprightLearnerTest, WindowKeepsTheLastTwentyMinutes)
{
    UprightLearner learner;
    for (int i = 0; i < 1500; ++i)
        learner.add(i < 300 ? -20 : 10, 0);
    // 1500 samples go in and 1200 stay, which is twenty minutes at one sample a second.
    EXPECT_EQ(learner.sampleCount(), 1200u);
}

// A NaN in the window would make its sort undefined and could reach the stored baseline.
TEST(UprightLearnerTest, NonFiniteSamplesAreRefused)
{
    UprightLearner learner;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (int i = 0; i < 200; ++i) {
        EXPECT_FALSE(learner.add(nan, 0));
        EXPECT_FALSE(learner.add(0, inf));
    }
    EXPECT_EQ(learner.sampleCount(), 0u);
    // A refused sample must not advance this counter either, or bad input would move the learner
    // forward without filling the window.
    EXPECT_EQ(learner.sinceConnect(), 0);
    EXPECT_FALSE(learner.estimate());
}

class UprightLearningTest : public testing::Test {
protected:
    UprightLearningTest()
        : source(std::make_shared<FakeMotionSource>())
        , hub(source, 0.5)
    {
        m_store.emplace(defaults);
    }

    CalibrationStore& store() { return *m_store; }

    // A new store on empty defaults; the learning is made afresh by the caller.
    void resetStore()
    {
        // The learning holds on to the store it was made with, so it goes first, then the
        // subscriptions, and the store last, before its defaults are replaced.
        learning.reset();
        subs.clear();
        m_store.reset();
        defaults = platform::UserDefaults();
        m_store.emplace(defaults);
    }

    UprightLearning& makeLearning()
    {
        learning.emplace(hub, store());
        learned.clear();
        subs.clear();
        // The publisher replays its current value on subscribing; dropFirst skips it, so a
        // baseline stored earlier is not counted as learned. Clearing the baseline publishes an
        // empty value, which is ignored too. A manual save is recorded like a learned one.
        store().baseline().publisher().dropFirst().sink([this](const std::optional<HeadAttitude>& b) {
            if (b)
                learned.push_back(*b);
        }).store(subs);
        return *learning;
    }

    void ingest(int count, double pitch, double roll = 0)
    {
        for (int i = 0; i < count; ++i)
            learning->ingest(pitch, roll, 0);
    }

    // Connects the hub with one sample.
    void connect()
    {
        source->emit(MotionSample{HeadAttitude{}, loop.now(), loop.uptime()});
        ASSERT_TRUE(hub.isConnected().value());
    }

    double progress() const { return learning->progress().value(); }

    // Declared first, so the virtual loop exists before the hub and the learning are built and
    // outlives them both.
    platform::VirtualRunLoop loop;
    platform::CapturingLogSink log;
    platform::UserDefaults defaults;
    std::shared_ptr<FakeMotionSource> source;
    MotionHub hub;
    std::optional<CalibrationStore> m_store;
    std::optional<UprightLearning> learning;
    std::vector<platform::AnyCancellable> subs;
    std::vector<HeadAttitude> learned;
};

TEST_F(UprightLearningTest, ProgressClimbsInHundredthsUntilTheFirstEstimateIsStored)
{
    store().selectDevice("Pods");
    makeLearning();
    std::vector<double> published;
    platform::AnyCancellable c = learning->progress().sink([&](const double& p) { published.push_back(p); });

    // Progress is the sample count over 120, rounded to hundredths: 1/120 is 0.0083 and shows
    // 0.01, 3/120 is 0.025 and shows 0.03, and 119/120 still stays below 1.
    const std::map<int, double> expected = {{1, 0.01}, {3, 0.03}, {60, 0.5}, {119, 0.99}};
    for (int n = 1; n <= 119; ++n) {
        ingest(1, n % 2 ? 4 : 6, 1);
        if (const auto it = expected.find(n); it != expected.end()) {
            EXPECT_DOUBLE_EQ(progress(), it->second) << n << " samples";
        }
    }
    EXPECT_TRUE(learned.empty());
    ingest(1, 6, 1);
    EXPECT_EQ(progress(), 1);
    ASSERT_EQ(learned.size(), 1u);
    EXPECT_DOUBLE_EQ(learned[0].pitch, 6); // 85th percentile of a half-and-half window
    EXPECT_EQ(learned[0].roll, 1);
    EXPECT_TRUE(store().isLearned().value());
    EXPECT_TRUE(log.contains("upright learned"));

    // Published only when the hundredth changes: 0 at subscription, the 99 hundredths that
    // 119 samples reach, then 1.
    EXPECT_EQ(published.size(), 101u);
    ingest(10, 6, 1);
    EXPECT_EQ(published.size(), 101u);
}

TEST_F(UprightLearningTest, EarlyPhaseFollowsThePercentileAtOnce)
{
    store().selectDevice("Pods");
    store().learn(10, 0);
    makeLearning();
    EXPECT_EQ(progress(), 1); // a stored baseline seeds the estimate

    // With a seeded estimate the first recompute comes at 60 samples instead of 120. It jumps from
    // 10 straight to 7, without damping and downwards too, unlike the settled phase.
    ingest(59, 7);
    EXPECT_TRUE(learned.empty()); // the window needs 60 samples first
    ingest(1, 7);
    ASSERT_EQ(learned.size(), 1u);
    EXPECT_EQ(learned[0], (HeadAttitude{7, 0, 0}));
    EXPECT_TRUE(store().lastChangeWasLearned());

    ingest(29, 4);
    EXPECT_EQ(learned.size(), 1u); // next recompute 30 samples later
}

TEST_F(UprightLearningTest, SettledPhaseOnlyRaisesThePitchByHalfTheExcess)
{
    struct Case {
        double percentile;
        std::optional<double> storedPitch; // nothing stored when absent
    };
    // The pitch rises by half of what exceeds the baseline by more than 2: 14 gives 10 + (14 - 10
    // - 2) / 2 = 11. 30 is first limited to 25, giving 10 + 13 / 2 = 16.5. 11.9 lies within the
    // margin, and 5 would lower the pitch, so neither is stored.
    for (const Case c : {Case{11.9, std::nullopt}, Case{14, 11}, Case{5, std::nullopt}, Case{30, 16.5}}) {
        resetStore();
        store().selectDevice("Pods");
        store().save(HeadAttitude{10, 0, 0}); // a manual calibration settles the learner at once
        makeLearning();

        ingest(119, c.percentile);
        EXPECT_TRUE(learned.empty());
        ingest(1, c.percentile);
        if (c.storedPitch) {
            ASSERT_EQ(learned.size(), 1u) << c.percentile;
            EXPECT_DOUBLE_EQ(learned[0].pitch, *c.storedPitch) << c.percentile;
            EXPECT_FALSE(store().isLearned().value()); // still the manual entry
        } else {
            EXPECT_TRUE(learned.empty()) << c.percentile;
        }
    }
}

TEST_F(UprightLearningTest, RollFollowsThreeTenthsOfTheStepAndSmallChangesAreNotStored)
{
    struct Case {
        double median;
        std::optional<double> storedRoll;
    };
    // From a stored roll of 0, a median of 1 moves it by 0.3 * 1 = 0.3. A median of 0.2 would move
    // it by just 0.06, which is too little to store.
    for (const Case c : {Case{1, 0.3}, Case{0.2, std::nullopt}, Case{-1, -0.3}}) {
        resetStore();
        store().selectDevice("Pods");
        store().save(HeadAttitude{10, 0, 0});
        makeLearning();
        ingest(120, 10, c.median);
        if (c.storedRoll) {
            ASSERT_EQ(learned.size(), 1u) << c.median;
            EXPECT_DOUBLE_EQ(learned[0].roll, *c.storedRoll);
            EXPECT_EQ(learned[0].pitch, 10);
        } else {
            EXPECT_TRUE(learned.empty()) << c.median;
        }
    }
}

TEST_F(UprightLearningTest, ManualCalibrationBecomesTheEstimateAndSettlesTheLearner)
{
    store().selectDevice("Pods");
    makeLearning();
    ingest(50, -9, 1);
    // 50 of 120 samples is 0.4167, shown as 0.42.
    EXPECT_DOUBLE_EQ(progress(), 0.42);
    store().save(HeadAttitude{-2, 1, 0});
    EXPECT_EQ(progress(), 1);
    EXPECT_TRUE(learning->learner().isManual());
    EXPECT_EQ(learning->learner().sampleCount(), 50u); // the window stays
    // The save above went through the same publisher and was recorded, so the list is emptied
    // before watching for learned changes.
    learned.clear();

    // These 70 join the 50 kept ones to make 120, enough for a recompute. The roll already equals
    // the saved 1, so a stored change could come only from the pitch.
    ingest(70, -9, 1); // lower pitches never lower a calibrated baseline
    EXPECT_TRUE(learned.empty());
}

TEST_F(UprightLearningTest, ForgettingEmptiesTheWindow)
{
    store().selectDevice("Pods");
    makeLearning();
    ingest(200, 5);
    ASSERT_EQ(progress(), 1);
    store().forget();
    EXPECT_EQ(progress(), 0);
    EXPECT_FALSE(learning->learner().estimate());
    learned.clear();
    // After forgetting, the full 120 samples are needed again; samples left over from the 200
    // would bring the estimate sooner.
    ingest(119, 5);
    EXPECT_TRUE(learned.empty());
    ingest(1, 5);
    EXPECT_EQ(learned.size(), 1u);
}

TEST_F(UprightLearningTest, ReconnectResumesOnlySoonAfterReleaseOrSilenceOnTheSameDevice)
{
    enum class Loss { release, silence, disconnectReport };
    struct Case {
        const char* name;
        Loss loss;
        double secondsAway;
        bool otherDevice;
        bool resumes;
    };
    const std::vector<Case> cases = {
        {"silence, back after 60 s", Loss::silence, 60, false, true},
        {"silence, back after 100 s", Loss::silence, 100, false, false},
        {"release, back after 20 min", Loss::release, 20 * 60, false, true},
        {"release, back after 31 min", Loss::release, 31 * 60, false, false},
        {"release, back on another device", Loss::release, 60, true, false},
        {"disconnect report, back at once", Loss::disconnectReport, 1, false, false},
    };
    for (const Case& c : cases) {
        // Selected anew for each case, because an earlier case may have left the other device
        // selected.
        store().selectDevice("Pods");
        hub.acquire();
        connect();
        makeLearning();
        // 40 samples stay below the first recompute, so no baseline is stored that could carry
        // over into the next case.
        ingest(40, 2);

        const double away = c.secondsAway;
        // Each way of losing the connection has its own rule: silence allows a return after 60 s
        // but not 100 s, release after 20 minutes but not 31, and a reported disconnect starts
        // afresh even after 1 s.
        switch (c.loss) {
        case Loss::release:
            hub.release();
            hub.acquire();
            break;
        case Loss::silence:
            loop.advance(4); // the heartbeat notices more than 3 s of silence
            break;
        case Loss::disconnectReport:
            source->report(false);
            break;
        }
        ASSERT_FALSE(hub.isConnected().value()) << c.name;
        loop.advance(away);
        if (c.otherDevice)
            store().selectDevice("Studio");
        connect();

        const UprightLearner& learner = learning->learner();
        if (c.resumes) {
            EXPECT_EQ(learner.sampleCount(), 40u) << c.name;
            // A resume keeps the 40 samples but sets this counter to 301, rather than continuing
            // from the samples fed here.
            EXPECT_EQ(learner.sinceConnect(), 301) << c.name;
        } else {
            EXPECT_EQ(learner.sampleCount(), 0u) << c.name;
            EXPECT_EQ(learner.sinceConnect(), 0) << c.name;
        }
        hub.release();
        learning.reset();
    }
}

TEST_F(UprightLearningTest, FreshStartKeepsAStoredBaselineAsTheEstimate)
{
    store().selectDevice("Pods");
    store().learn(4, 1);
    hub.acquire();
    connect();
    makeLearning();
    ingest(10, 4);
    // A reported disconnect empties the window, but the stored baseline seeds the estimate again,
    // so progress is back at 1 without new samples.
    source->report(false);
    connect();
    EXPECT_EQ(learning->learner().sampleCount(), 0u);
    ASSERT_TRUE(learning->learner().estimate());
    EXPECT_EQ(*learning->learner().estimate(), (UprightLearner::Estimate{4, 1}));
    EXPECT_FALSE(learning->learner().isManual()); // learned entries are not manual
    EXPECT_EQ(progress(), 1);
}

TEST_F(UprightLearningTest, NonFiniteSamplesLeaveTheStoreAlone)
{
    store().selectDevice("Pods");
    makeLearning();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // One call in ten carries a NaN. The 120th good sample arrives at i = 133, after 14 refused
    // ones, and stores the baseline; later recomputes find the same 3 and store nothing more.
    for (int i = 0; i < 300; ++i) {
        learning->ingest(i % 10 ? 3 : nan, 0, 0);
    }
    ASSERT_EQ(learned.size(), 1u);
    EXPECT_EQ(learned[0].pitch, 3);
}

} // namespace
} // namespace nulva
