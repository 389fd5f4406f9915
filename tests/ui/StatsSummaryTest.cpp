/*
 * Checks the figures that StatsSummary derives from a list of days, oldest first: totals, best
 * day, streak, breaks, share of slouching per hour and the worst hour. Small tables cover the
 * rules one by one, then a week and a full month run them together. Days are built from fixtures
 * and their minutes are keyed by the minute of the day as text, so "540" is 09:00. Streak and best
 * day work on whole days, while the hour figures first add up the same hour across all days.
 */
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/ui/DayFixtures.h"
#include "ui/style/StatsSummary.h"

namespace nulva {
namespace {

using fixtures::bucket;
using fixtures::dayOf;
using fixtures::emptyDay;
using fixtures::scoredDay;

constexpr std::int64_t largestCount = std::numeric_limits<std::int64_t>::max();

// Pads to two digits, so 9 gives "2026-12-09" and the keys sort as text in the order of their
// dates. Meant for days 1 to 31.
std::string key(int day)
{
    return "2026-12-" + std::string(day < 10 ? "0" : "") + std::to_string(day);
}

// The ID is the same for all records, so they differ only in the two counts that decide whether a
// routine was a break.
RoutineRecord routine(std::int64_t done, std::int64_t total)
{
    RoutineRecord record;
    record.routineID = "neck";
    record.repsDone = done;
    record.repsTotal = total;
    return record;
}

TEST(StatsSummaryTest, NoDays)
{
    const StatsSummary summary(std::vector<DayLog>{});
    EXPECT_EQ(summary.totals(), MinuteBucket{});
    // With no best day there is no object to point to, so callers must test the pointer first.
    EXPECT_EQ(summary.bestDay(), nullptr);
    EXPECT_EQ(summary.streak(), 0);
    EXPECT_EQ(summary.breaks(), 0);
    for (const auto& share : summary.hourShares())
        EXPECT_FALSE(share);
    EXPECT_EQ(summary.worstHour(), std::nullopt);
}

TEST(StatsSummaryTest, TotalsAddCountsAndKeepTheLargestPeak)
{
    DayLog first = dayOf(key(1), 10, 20, 30);
    first.minutes["540"].dropSum = 12.5;
    first.minutes["540"].peakLoad = 0.4;
    DayLog second = dayOf(key(2), 1, 2, 3);
    second.minutes["541"] = bucket(0, 0, 5);
    second.minutes["541"].dropSum = 2.5;
    second.minutes["541"].peakLoad = 0.9;
    DayLog third = dayOf(key(3), 0, 0, 0);
    third.minutes["540"].peakLoad = -1.0; // a peak below zero never lowers the start of 0
    // Counts and drop sums add up over days and minutes, for example slouching 30 + 3 + 5 = 38,
    // but the peak is a maximum: 0.4 and 0.9 give 0.9, not 1.3.
    const MinuteBucket totals = StatsSummary({first, second, third}).totals();
    EXPECT_EQ(totals.upright, 11);
    EXPECT_EQ(totals.drifting, 22);
    EXPECT_EQ(totals.slouching, 38);
    EXPECT_DOUBLE_EQ(totals.dropSum, 15.0);
    EXPECT_DOUBLE_EQ(totals.peakLoad, 0.9);
    EXPECT_DOUBLE_EQ(StatsSummary({third}).totals().peakLoad, 0.0);
}

TEST(StatsSummaryTest, BestDay)
{
    const struct {
        const char* name;
        std::vector<DayLog> days;
        std::optional<std::string> best;
    } rows[] = {
        {"the higher score", {scoredDay(key(1), 90), scoredDay(key(2), 70)}, key(1)},
        {"equal scores: the later day", {scoredDay(key(1), 80), scoredDay(key(2), 80), scoredDay(key(3), 50)}, key(2)},
        {"60 tracked seconds take part", {scoredDay(key(1), 50), dayOf(key(2), 60, 0, 0)}, key(2)},
        {"59 tracked seconds do not", {scoredDay(key(1), 50), dayOf(key(2), 59, 0, 0)}, key(1)},
        {"drifting counts as good", {scoredDay(key(1), 90), dayOf(key(2), 0, 100, 0)}, key(2)},
        {"no day with a score", {emptyDay(key(1)), dayOf(key(2), 59, 0, 0)}, std::nullopt},
    };
    for (const auto& row : rows) {
        const StatsSummary summary(row.days);
        // The pointer leads into the summary's own list of days, so it is valid only while the
        // summary lives. The index computed below by pointer subtraction relies on that too.
        const DayLog* best = summary.bestDay();
        ASSERT_EQ(best != nullptr, row.best.has_value()) << row.name;
        if (best) {
            EXPECT_EQ(best->day, *row.best) << row.name;
            // The whole day, not a copy of its key.
            EXPECT_EQ(*best, summary.days()[std::size_t(best - summary.days().data())]);
        }
    }
}

TEST(StatsSummaryTest, Streak)
{
    // Counting goes back from the newest day and stops at the first one without a score of at
    // least 0.8. A newest day with no score is skipped, once, so that a day with nothing tracked
    // yet does not end the run.
    const struct {
        const char* name;
        std::vector<DayLog> days; // oldest first
        std::int64_t streak;
    } rows[] = {
        {"empty newest day passed over", {scoredDay(key(1), 85), scoredDay(key(2), 85), scoredDay(key(3), 85), emptyDay(key(4))}, 3},
        {"an empty day in the past ends it", {scoredDay(key(1), 90), emptyDay(key(2)), scoredDay(key(3), 90)}, 1},
        {"all empty", {emptyDay(key(1)), emptyDay(key(2))}, 0},
        {"newest below 0.8", {scoredDay(key(1), 90), scoredDay(key(2), 79)}, 0},
        {"an older day below 0.8 ends it", {scoredDay(key(1), 79), scoredDay(key(2), 90), scoredDay(key(3), 90)}, 2},
        {"exactly 0.8 counts", {scoredDay(key(1), 80)}, 1},
        {"60 seconds count, 59 are empty", {dayOf(key(1), 60, 0, 0), dayOf(key(2), 59, 0, 0)}, 1},
        {"only the newest empty day is passed over", {scoredDay(key(1), 90), emptyDay(key(2)), emptyDay(key(3))}, 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(StatsSummary(row.days).streak(), row.streak) << row.name;
}

TEST(StatsSummaryTest, BreaksNeedHalfTheRepetitions)
{
    DayLog first = emptyDay(key(1));
    // 2 of 4 and 3 of 5 count, 1 of 4 does not. A routine with a total of 0 never counts, whatever
    // was done, which makes two breaks here.
    first.routines = {routine(2, 4), routine(1, 4), routine(0, 0), routine(3, 5), routine(5, 0)};
    DayLog second = emptyDay(key(2));
    // The third record is just over half of the largest total; testing it by doubling the count
    // done would overflow. With the negative count left out, three more breaks follow.
    second.routines = {routine(4, 4), routine(largestCount, largestCount), routine(largestCount / 2 + 1, largestCount), routine(-3, 4)};
    EXPECT_EQ(StatsSummary({first}).breaks(), 2);
    EXPECT_EQ(StatsSummary({first, second}).breaks(), 5);
}

TEST(StatsSummaryTest, HourSharesAndTheWorstHour)
{
    // 300 seconds over two days: hour 9 has a share.
    DayLog first = emptyDay(key(1));
    // Minutes 540 and 599 are the two ends of hour 9. Together with the second day they hold 200 +
    // 100 = 300 seconds, of which 50 + 50 are slouching; the 50 drifting seconds count in the
    // total only.
    first.minutes["540"] = bucket(100, 50, 50);
    DayLog second = emptyDay(key(2));
    second.minutes["599"] = bucket(50, 0, 50);
    // Hour 14 at 299 seconds has none.
    second.minutes["840"] = bucket(0, 0, 299);
    // Keys that name no minute of the day.
    for (const char* bad : {"1440", "-5", "abc", "", "-0x1"})
        second.minutes[bad] = bucket(0, 0, 1000);
    // The day's first and last minute.
    first.minutes["0"] = bucket(300, 0, 0);
    first.minutes["1439"] = bucket(270, 0, 30);
    const auto shares = StatsSummary({first, second}).hourShares();
    EXPECT_EQ(shares[9], 100.0 / 300.0);
    EXPECT_EQ(shares[14], std::nullopt);
    // A share of 0 differs from no share: the hour has enough data and none of it is slouching.
    EXPECT_EQ(shares[0], 0.0);
    EXPECT_EQ(shares[23], 0.1);
    int withShare = 0;
    for (const auto& share : shares)
        withShare += share.has_value();
    // Hours 0, 9 and 23 are the only ones with a share, so the 1000 seconds under each bad key
    // were added to no hour.
    EXPECT_EQ(withShare, 3);
    EXPECT_EQ(StatsSummary({first, second}).worstHour(), 9);
}

TEST(StatsSummaryTest, WorstHour)
{
    // Puts 10000 seconds into the first minute of each hour given, split by the percentage. That
    // is far above the 300 seconds an hour needs, so the rows test nothing but the comparison of
    // shares.
    const auto dayWithShares = [](std::vector<std::pair<int, int>> hourAndPercent) {
        DayLog day = emptyDay(key(1));
        for (const auto& [hour, percent] : hourAndPercent)
            day.minutes[std::to_string(hour * 60)] = bucket(100 * (100 - percent), 0, 100 * percent);
        return day;
    };
    // An hour wins only with a strictly larger share, and the largest must reach 0.1. The order in
    // which the hours are listed does not matter: 14 comes before 9 in the first row, yet 9 wins.
    const struct {
        const char* name;
        std::vector<std::pair<int, int>> shares;
        std::optional<int> worst;
    } rows[] = {
        {"equal shares: the earliest hour", {{14, 25}, {9, 25}}, 9},
        {"strictly larger wins", {{9, 25}, {14, 26}}, 14},
        {"largest share 0.09: none", {{9, 9}, {14, 5}}, std::nullopt},
        {"largest share 0.1: it", {{9, 10}}, 9},
        {"the last hour", {{23, 60}, {0, 59}}, 23},
        {"no shares", {}, std::nullopt},
    };
    for (const auto& row : rows)
        EXPECT_EQ(StatsSummary({dayWithShares(row.shares)}).worstHour(), row.worst) << row.name;
}

// Fault mended: sums of counts read from day files saturate instead of overflowing.
TEST(StatsSummaryTest, SumsOfHugeCountsSaturate)
{
    DayLog first = emptyDay(key(1));
    first.minutes["540"] = bucket(largestCount, 0, largestCount);
    first.minutes["541"] = bucket(largestCount, 0, largestCount);
    // A copy with another key: the days tie in every figure, so the best day has to be the later
    // one.
    DayLog second = first;
    second.day = key(2);
    const StatsSummary summary({first, second});
    const MinuteBucket totals = summary.totals();
    EXPECT_EQ(totals.upright, largestCount);
    EXPECT_EQ(totals.slouching, largestCount);
    const auto shares = summary.hourShares();
    ASSERT_TRUE(shares[9]);
    // Half of the time is slouching, but the slouching sum and the total are both held at the same
    // limit, and their ratio is 1.
    EXPECT_EQ(*shares[9], 1.0);
    EXPECT_EQ(summary.worstHour(), 9);
    // Held at the limit, the day's sums are no longer a true ratio, but still a score.
    EXPECT_EQ(summary.streak(), 2);
    EXPECT_EQ(summary.bestDay()->day, key(2));
}

TEST(StatsSummaryTest, AWeek)
{
    // Monday to Sunday: a slouchy afternoon habit, a good run at the end, today empty.
    std::vector<DayLog> week;
    // The last entry, -1, stands for a day that stays empty.
    const int uprightPercent[] = {60, 75, 82, 95, 88, 90, -1};
    for (int i = 0; i < 7; ++i) {
        DayLog day = emptyDay(key(i + 1));
        if (uprightPercent[i] >= 0) {
            day.minutes["540"] = bucket(uprightPercent[i] * 6, 0, (100 - uprightPercent[i]) * 6); // 09:00, 600 s
            day.minutes["900"] = bucket(40, 0, 20);                                            // 15:00, 60 s
            day.routines = {routine(i % 3, 2)};
        }
        week.push_back(day);
    }
    const StatsSummary summary(week);
    EXPECT_EQ(summary.totals().upright, (60 + 75 + 82 + 95 + 88 + 90) * 6 + 6 * 40);
    // The afternoon lowers each score: the third day has (82 * 6 + 40) / 660 = 0.806 and still
    // counts, the second (75 * 6 + 40) / 660 = 0.742 ends the run. Days 3 to 6 remain, the empty
    // seventh being passed over.
    EXPECT_EQ(summary.streak(), 4);
    EXPECT_EQ(summary.bestDay()->day, key(4));
    EXPECT_EQ(summary.breaks(), 4); // i % 3 of 2: 0 no, 1 yes, 2 yes
    const auto shares = summary.hourShares();
    EXPECT_TRUE(shares[9]);
    EXPECT_TRUE(shares[15]);
    // One afternoon has just 60 seconds, too few for a share; six of them make 360, with 120
    // slouching.
    EXPECT_NEAR(*shares[15], 1.0 / 3.0, 1e-12);
    // Hour 9 has 660 slouching seconds of 3600, about 0.18, and loses to one third.
    EXPECT_EQ(summary.worstHour(), 15);
}

TEST(StatsSummaryTest, AMonthOfFullDays)
{
    std::vector<DayLog> month;
    for (int i = 0; i < 30; ++i) {
        DayLog day = emptyDay(key(i + 1));
        // Each minute is filled with 60 seconds, and hour 13 alone contains slouching, half of its
        // time. A day thus scores 84600 / 86400, about 0.98.
        for (int minute = 0; minute < 1440; ++minute)
            day.minutes[std::to_string(minute)] = minute / 60 == 13 ? bucket(30, 0, 30) : bucket(50, 10, 0);
        month.push_back(day);
    }
    const StatsSummary summary(month);
    EXPECT_EQ(summary.totals().slouching, 30 * 60 * 30);
    EXPECT_EQ(summary.streak(), 30);
    // All thirty days score the same, so the latest one wins.
    EXPECT_EQ(summary.bestDay()->day, key(30));
    EXPECT_EQ(summary.worstHour(), 13);
    EXPECT_EQ(summary.hourShares()[13], 0.5);
    EXPECT_EQ(summary.hourShares()[0], 0.0);
}

} // namespace
} // namespace nulva
