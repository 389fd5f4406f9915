/*
 * Checks how counts of upright, drifting and slouching seconds become a score, a quality key and a
 * colour role. The tests hand DayScore either one bucket of totals or, through DayScore::of, a
 * whole day whose minutes have to be summed first. One table pins values on both sides of the
 * thresholds, and a second set of rows pushes the counts to the ends of the 64-bit range.
 */
#include <cstdint>
#include <limits>
#include <optional>

#include <gtest/gtest.h>

#include "tests/ui/DayFixtures.h"
#include "ui/style/DayScore.h"

namespace nulva {
namespace {

using fixtures::bucket;

constexpr std::int64_t maxCount = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t minCount = std::numeric_limits<std::int64_t>::min();

TEST(DayScoreTest, ScoreQualityAndRoleAtTheirEdges)
{
    // A score needs 60 tracked seconds: 59 give none, even though all of them are upright. The
    // limits 0.8 and 0.6 belong to the better class, so 8000 of 10000 is great while 7999 of 10000
    // is only good.
    const struct {
        MinuteBucket totals;
        std::int64_t tracked;
        std::optional<double> score;
        const char* quality;
        ThemeColor role;
    } rows[] = {
        {bucket(59, 0, 0), 59, std::nullopt, "today.empty", ThemeColor::untracked},
        {bucket(60, 0, 0), 60, 1.0, "today.quality.great", ThemeColor::upright},
        {bucket(0, 0, 0), 0, std::nullopt, "today.empty", ThemeColor::untracked},
        {bucket(40, 0, 10), 50, std::nullopt, "today.empty", ThemeColor::untracked},
        {bucket(8000, 0, 2000), 10000, 0.8, "today.quality.great", ThemeColor::upright},
        {bucket(7999, 0, 2001), 10000, 0.7999, "today.quality.good", ThemeColor::drifting},
        {bucket(3000, 3000, 4000), 10000, 0.6, "today.quality.good", ThemeColor::drifting},
        {bucket(5999, 0, 4001), 10000, 0.5999, "today.quality.low", ThemeColor::slouching},
        // Drifting counts as good time.
        {bucket(0, 120, 0), 120, 1.0, "today.quality.great", ThemeColor::upright},
        {bucket(0, 0, 120), 120, 0.0, "today.quality.low", ThemeColor::slouching},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.totals.upright << "/" << row.totals.drifting << "/" << row.totals.slouching);
        const DayScore score(row.totals);
        EXPECT_EQ(score.trackedSeconds(), row.tracked);
        // Stops the test when just one side has a score, because the next lines dereference both.
        ASSERT_EQ(score.score().has_value(), row.score.has_value());
        if (row.score) {
            EXPECT_DOUBLE_EQ(*score.score(), *row.score);
        }
        EXPECT_EQ(score.qualityKey(), row.quality);
        EXPECT_EQ(score.role(), row.role);
    }
}

// Counts come from files: any 64-bit value must give a score in 0 ... 1 or none.
TEST(DayScoreTest, ExtremeCountsStayInRange)
{
    const MinuteBucket rows[] = {
        bucket(maxCount, maxCount, maxCount),
        bucket(maxCount, 0, 0),
        bucket(0, 0, maxCount),
        bucket(maxCount, minCount, 0),
        bucket(minCount, minCount, minCount),
        bucket(-100, 0, 500),
        bucket(500, 0, -100),
    };
    for (const auto& totals : rows) {
        const DayScore score(totals);
        if (score.score()) {
            EXPECT_GE(*score.score(), 0.0);
            EXPECT_LE(*score.score(), 1.0);
        }
    }
    // Tracked seconds are held at the nearest limit; a wrapped sum would change its sign.
    EXPECT_EQ(DayScore(bucket(maxCount, maxCount, maxCount)).trackedSeconds(), maxCount);
    EXPECT_EQ(DayScore(bucket(minCount, minCount, 0)).trackedSeconds(), minCount);
    // The plain ratio would be -100 / 400 = -0.25 here and 500 / 400 = 1.25 in the next line; both
    // have to be clamped.
    EXPECT_EQ(DayScore(bucket(-100, 0, 500)).score(), 0.0);
    EXPECT_EQ(DayScore(bucket(500, 0, -100)).score(), 1.0);
}

TEST(DayScoreTest, ADayScoresItsTotals)
{
    DayLog day = DayLog::empty("2026-12-08");
    // Neither minute reaches 60 seconds alone, but 30 + 30 does, so the limit applies to the day's
    // sum.
    day.minutes["540"] = bucket(30, 0, 0);
    day.minutes["541"] = bucket(20, 10, 0);
    EXPECT_EQ(DayScore::of(day).trackedSeconds(), 60);
    EXPECT_EQ(DayScore::of(day).score(), 1.0);
    // Now 60 good seconds stand against 120 tracked ones.
    day.minutes["542"] = bucket(0, 0, 60);
    EXPECT_EQ(DayScore::of(day).score(), 0.5);
}

} // namespace
} // namespace nulva
