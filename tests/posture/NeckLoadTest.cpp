/*
 * Checks a model that turns head posture and movement over time into a neck load between 0 and a
 * maximum of 1.3. update moves the load and a smoothed trend, both governed by the angle, movement
 * and elapsed seconds; forecast reads load and trend, while relief and rest lower the load
 * directly. The static helpers for bands, head weight and relief factors are checked with tables
 * that sit on and beside their limits.
 */
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "posture/NeckLoad.h"

namespace nulva {
namespace {

using Band = NeckLoad::Band;
using Forecast = NeckLoad::Forecast;

// Engine ticks of one second each.
void tick(NeckLoad& neck, int seconds, bool moving, double drop)
{
    // Many short steps rather than one long one, because the trend is smoothed per step and the
    // load is clamped after each.
    for (int i = 0; i < seconds; ++i)
        neck.update(moving, 1, drop);
}

TEST(NeckLoadTest, LoadOverTime)
{
    struct Case {
        std::string name;
        double startLoad;
        int seconds;
        bool moving;
        double drop;
        double expectedLoad;
        double tolerance;
    };
    // Rates are per minute of model time: 60 s still at 15 degrees adds 0.02 for posture and 1/150
    // for stillness. From 1.29 that would give about 1.317, so the ceiling cuts it to 1.3. Drops
    // from -10 to 5 add no posture load and let movement relax the neck, both ends included.
    const std::vector<Case> cases = {
        {"still at 15 degrees adds posture rate and stillness", 0, 60, false, 15, 0.02 + 1.0 / 150, 1e-9},
        {"the load stops at 1.3", 1.29, 60, false, 15, 1.3, 0},
        {"moving near upright halves the load in 12 minutes", 1.0, 720, true, 0, 0.5, 1e-9},
        {"moving at 30 degrees: posture rate only", 0, 60, true, 30, 0.0548, 1e-4},
        {"a drop of exactly 5 is neutral: stillness only", 0, 60, false, 5, 1.0 / 150, 1e-9},
        {"a drop of exactly 5 relaxes when moving", 1.0, 720, true, 5, 0.5, 1e-9},
        {"a drop of exactly -10 relaxes when moving", 1.0, 720, true, -10, 0.5, 1e-9},
        {"tipped back beyond -10 adds load and does not relax", 0.5, 60, true, -30, 0.5 + 1.0 / 40, 1e-9},
        {"a NaN drop is neutral without relaxing", 0.5, 60, true, std::nan(""), 0.5, 1e-12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NeckLoad neck;
        neck.load = c.startLoad;
        tick(neck, c.seconds, c.moving, c.drop);
        EXPECT_NEAR(neck.load, c.expectedLoad, c.tolerance);
        EXPECT_GE(neck.load, 0);
        EXPECT_LE(neck.load, NeckLoad::maximumLoad);
    }
}

TEST(NeckLoadTest, SpeedScalesModelTime)
{
    NeckLoad neck;
    neck.load = 1.0;
    neck.speed = 2;
    // 360 s at speed 2 is 720 s of model time, one full halving.
    tick(neck, 360, true, 0);
    EXPECT_NEAR(neck.load, 0.5, 1e-9);
}

TEST(NeckLoadTest, ZeroElapsedTimeChangesNothing)
{
    // Covers both directions: moving upright would relax the load, and sitting still at 40 degrees
    // would raise it.
    for (bool moving : {false, true}) {
        NeckLoad neck{0.5, 0.01, 1};
        neck.update(moving, 0, moving ? 0 : 40);
        EXPECT_EQ(neck.load, 0.5);
        EXPECT_EQ(neck.trend, 0.01);
    }
}

TEST(NeckLoadTest, ANaNResultBecomesZero)
{
    NeckLoad neck{0.5, 0.01, 1};
    // An undefined elapsed time makes the load undefined too. It falls back to 0, while the trend
    // keeps its last value.
    neck.update(false, std::nan(""), 20);
    EXPECT_EQ(neck.load, 0);
    EXPECT_EQ(neck.trend, 0.01);
}

TEST(NeckLoadTest, TrendFollowsTheUnclampedRate)
{
    NeckLoad neck;
    neck.load = 1.29;
    // The ceiling is reached after about 23 s. The remaining ticks let the trend settle, as each
    // closes a thirtieth of the gap to the current rate.
    tick(neck, 600, false, 15);
    EXPECT_EQ(neck.load, 1.3);
    // Held at the ceiling, the trend still says the load would rise.
    EXPECT_NEAR(neck.trend, 0.02 + 1.0 / 150, 1e-6);
    EXPECT_EQ(neck.forecast(), Forecast::overloaded());

    // One tick moves the trend a thirtieth of the way.
    NeckLoad fresh;
    fresh.update(false, 1, 15);
    EXPECT_NEAR(fresh.trend, (0.02 + 1.0 / 150) / 30, 1e-12);

    // A step of 30 s or more takes the trend all the way.
    NeckLoad longStep{0, 0.5, 1};
    // 60/30 would be a factor of 2 and overshoot the target, so the share is capped at 1 and
    // nothing of the old 0.5 remains.
    longStep.update(false, 60, 15);
    EXPECT_NEAR(longStep.trend, 0.02 + 1.0 / 150, 1e-12);
}

TEST(NeckLoadTest, Forecast)
{
    struct Case {
        double load;
        double trend;
        Forecast expected;
    };
    // A rising load aims at 1.0: (1 - 0.5) / 0.01 gives 50 minutes. A falling one aims at 0.35:
    // from 0.7 that is one halving, ln 2 times 70, or 48.5, rounded to 49. Results below a minute
    // are shown as 1, such as 0.01 / 0.5 = 0.02.
    const std::vector<Case> cases = {
        {0.5, 0.01, Forecast::aching(50)},
        {1.0, 0.001, Forecast::overloaded()},
        {1.3, 0.001, Forecast::overloaded()},
        {0.99, 0.5, Forecast::aching(1)},
        {0.375, 0.25, Forecast::aching(3)}, // 2.5 minutes: halves away from zero
        {0.5, 0.0005, Forecast::steady()},  // dead band is strict
        {0.5, -0.0005, Forecast::steady()},
        {0.36, -0.0001, Forecast::steady()},
        {0.3, -0.01, Forecast::steady()}, // already under 0.35
        {0.35, -0.01, Forecast::steady()},
        {0.7, -0.01, Forecast::recovering(49)}, // one halving at a rate of 0.7/0.01 per ln 2
        {0.36, -0.5, Forecast::recovering(1)},
        {0, 0, Forecast::steady()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "load " << c.load << " trend " << c.trend);
        // The forecast must not depend on speed; load and trend alone decide it.
        for (double speed : {1.0, 3.0}) {
            const NeckLoad neck{c.load, c.trend, speed};
            EXPECT_EQ(neck.forecast(), c.expected);
        }
    }
}

TEST(NeckLoadTest, Bands)
{
    struct Case {
        double load;
        Band band;
    };
    // Each limit belongs to the band above it: 0.35 is already building and 0.9 already sore.
    const std::vector<Case> cases = {
        {0, Band::fresh},
        {0.3499, Band::fresh},
        {0.35, Band::building},
        {0.6499, Band::building},
        {0.65, Band::tired},
        {0.8999, Band::tired},
        {0.9, Band::sore},
        {1.3, Band::sore},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NeckLoad::band(c.load), c.band) << c.load;

    EXPECT_LT(Band::fresh, Band::building);
    EXPECT_LT(Band::tired, Band::sore);
    for (int raw = 0; raw <= 3; ++raw)
        EXPECT_EQ(NeckLoad::bandFromRaw(raw), static_cast<Band>(raw));
    // Raw values outside 0 to 3 give no band instead of an invalid enum value.
    EXPECT_EQ(NeckLoad::bandFromRaw(-1), std::nullopt);
    EXPECT_EQ(NeckLoad::bandFromRaw(4), std::nullopt);

    EXPECT_EQ(NeckLoad::titleKey(Band::fresh), "load.band.fresh");
    EXPECT_EQ(NeckLoad::titleKey(Band::building), "load.band.building");
    EXPECT_EQ(NeckLoad::titleKey(Band::tired), "load.band.tired");
    EXPECT_EQ(NeckLoad::titleKey(Band::sore), "load.band.sore");
}

TEST(NeckLoadTest, HeadWeight)
{
    struct Case {
        double angle;
        double weight;
    };
    // Weights between the table's points are interpolated: 7.5 is halfway from 0 to 15, so 5.0 +
    // 7.2 / 2 = 8.6. From 60 degrees up the weight stays at 27.2, and NaN gets that same value.
    // Tipping back adds less, 1.2 at -10, and -60 weighs no more than -40.
    const std::vector<Case> cases = {
        {0, 5.0},
        {7.5, 8.6},
        {15, 12.2},
        {20, 14.166666666666666},
        {45, 22.2},
        {59, 26.866666666666667},
        {60, 27.2},
        {90, 27.2},
        {-10, 6.2},
        {-40, 9.8},
        {-60, 9.8},
        {std::nan(""), 27.2},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(NeckLoad::headWeight(c.angle), c.weight, 1e-9) << c.angle;
}

TEST(NeckLoadTest, Relief)
{
    EXPECT_EQ(NeckLoad::reliefFactor("chinTuck"), 0.12);
    EXPECT_EQ(NeckLoad::reliefFactor("sideTilt"), 0.15);
    EXPECT_EQ(NeckLoad::reliefFactor("shoulderRolls"), 0.08);
    // Unknown names share the lowest factor, and matching is case-sensitive, so "ChinTuck" counts
    // as unknown.
    EXPECT_EQ(NeckLoad::reliefFactor("unknownExercise"), 0.08);
    EXPECT_EQ(NeckLoad::reliefFactor("ChinTuck"), 0.08);

    struct Case {
        double fraction;
        const char* exercise;
        double expectedLoad;
    };
    // Half of "turn" takes off 0.05, so its factor is 0.1. A fraction of 20 would take off 2.0,
    // more than the whole load, and stops at 0. Negative and NaN fractions change nothing.
    const std::vector<Case> cases = {
        {1.0, "trapStretch", 0.85},
        {0.5, "turn", 0.95},
        {0, "turn", 1.0},
        {-1, "turn", 1.0},
        {20, "turn", 0},
        {std::nan(""), "turn", 1.0},
    };
    for (const Case& c : cases) {
        NeckLoad neck;
        neck.load = 1.0;
        neck.applyRelief(c.fraction, c.exercise);
        EXPECT_NEAR(neck.load, c.expectedLoad, 1e-12) << c.fraction << " of " << c.exercise;
    }
}

TEST(NeckLoadTest, RestDecay)
{
    struct Case {
        double seconds;
        double speed;
        double expectedLoad;
    };
    // Rest halves the load every 600 s: 0.8, 0.4, 0.2. Speed 2 fits two halvings into the same
    // time. Negative and NaN durations leave the load alone, whereas an infinite one empties it.
    const std::vector<Case> cases = {
        {600, 1, 0.4},
        {1200, 1, 0.2},
        {600, 2, 0.2},
        {0, 1, 0.8},
        {-600, 1, 0.8},
        {std::nan(""), 1, 0.8},
        {INFINITY, 1, 0},
    };
    for (const Case& c : cases) {
        NeckLoad neck{0.8, 0.01, c.speed};
        neck.applyRest(c.seconds);
        EXPECT_NEAR(neck.load, c.expectedLoad, 1e-12) << c.seconds << " s at speed " << c.speed;
    }
}

} // namespace
} // namespace nulva
