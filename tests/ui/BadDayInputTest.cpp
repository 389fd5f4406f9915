// Day files are read from disk, where anyone may have edited them: whatever the reader takes
// must go through every figure and text of the statistics without a crash, an overflow or a
// non-finite number reaching a rounding (the sanitizer build checks the first two).
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "posture/DayFile.h"
#include "tests/ui/DayFixtures.h"
#include "ui/style/DayScore.h"
#include "ui/style/DayTimelineMath.h"
#include "ui/style/Formatting.h"
#include "ui/style/HourHeatMath.h"
#include "ui/style/StatsSummary.h"

namespace nulva {
namespace {

using fixtures::bucket;

// The ends of the range, where most + 1 or -least already overflows.
constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t least = std::numeric_limits<std::int64_t>::min();

// Every figure and text the statistics page, the home page and the widget make of days.
void showEverything(const std::vector<DayLog>& days)
{
    // The summary covers all the days at once; the loop at the end then takes each day alone.
    const StatsSummary summary(days);
    const MinuteBucket totals = summary.totals();
    const DayScore range(totals);
    // A score is optional, but one that exists must be finite before it is formatted as a
    // percentage.
    if (range.score()) {
        EXPECT_TRUE(std::isfinite(*range.score()));
        EXPECT_FALSE(formatPercent(*range.score()).empty());
    }
    EXPECT_FALSE(formatDuration(double(range.trackedSeconds())).empty());
    // With no tracked seconds this divides by zero, so formatDegrees has to cope with NaN or
    // infinity.
    EXPECT_FALSE(formatDegrees(totals.dropSum / double(range.trackedSeconds())).empty());
    // std::min returns its first argument when the comparison is false, so a NaN peak would pass
    // the cap and reach formatPercent.
    EXPECT_FALSE(formatPercent(std::min(totals.peakLoad, 1.0)).empty());
    // A day chosen as the best must have a score of its own.
    if (const DayLog* best = summary.bestDay()) {
        EXPECT_TRUE(DayScore::of(*best).score());
    }
    EXPECT_GE(summary.streak(), 0);
    EXPECT_GE(summary.breaks(), 0);
    for (const auto& share : summary.hourShares()) {
        if (share) {
            EXPECT_GE(*share, 0.0);
            EXPECT_LE(*share, 1.0);
        }
        // Called for hours without a share too; the result is dropped, as only getting through
        // matters here.
        HourHeatMath::cell(share);
    }
    if (const auto worst = summary.worstHour()) {
        EXPECT_GE(*worst, 0);
        EXPECT_LT(*worst, 24);
    }
    for (const DayLog& day : days) {
        const DayScore score = DayScore::of(day);
        score.qualityKey();
        // The first two minutes of the day, the last before noon and the last before midnight.
        for (const int now : {0, 1, 719, 1439}) {
            const int start = DayTimelineMath::startMinute(day.minutes, now);
            EXPECT_GE(start, 0);
            EXPECT_LE(start, now);
            // count is an upper bound: fewer spans may come back, but never none.
            for (const int count : {1, 32, 100}) {
                const auto spans = DayTimelineMath::segments(day.minutes, count, now);
                EXPECT_FALSE(spans.empty());
                EXPECT_LE(int(spans.size()), count);
                // Asks with the number of spans returned, not with count. At now = 0 the start and
                // the last span's first minute must both be 0.
                const int last = DayTimelineMath::spanFirstMinute(int(spans.size()) - 1, int(spans.size()), start, now);
                EXPECT_GE(last, start);
                EXPECT_LE(last, now);
            }
        }
    }
}

TEST(BadDayInputTest, TheKeptDayFilesOfTheFuzzer)
{
    std::vector<DayLog> decoded;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(NULVA_DAY_FILE_CORPUS)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ++files;
        // A refused file is no failure; only what the reader accepts has to survive the
        // statistics.
        if (auto day = DayFile::decode(bytes)) {
            SCOPED_TRACE(entry.path().filename().string());
            showEverything({*day});
            decoded.push_back(std::move(*day));
        }
    }
    // Without these floors an empty corpus, or a reader that refuses everything, would pass
    // unnoticed.
    EXPECT_GT(files, 10);
    EXPECT_GE(decoded.size(), 5u);
    // All days together, so that sums across days are tried as well.
    showEverything(decoded);
}

TEST(BadDayInputTest, ExtremeCountsKeysAndDrops)
{
    DayLog day = DayLog::empty("2026-12-08");
    // Minute keys are text, 540 being 09:00. Only 0 and 1439 are plain minutes of a day here; the
    // rest are empty, not a number, signed, one past the end or too long for 64 bits.
    for (const char* key : {"", "abc", "-5", "1440", "+435", "-0", "0", "1439", "99999999999999999999999"})
        day.minutes[key] = bucket(most, most, most);
    // Added left to right, least + most is -1, and a further least falls below the range.
    day.minutes["600"] = bucket(least, most, least);
    day.minutes["601"] = bucket(0, 0, 60);
    // This bucket has 60 valid seconds, so its NaN drop comes with tracked time.
    day.minutes["601"].dropSum = std::nan("");
    // The subscript creates the bucket and one field is set. Infinities of both signs in one day
    // make NaN when summed.
    day.minutes["602"].dropSum = INFINITY;
    day.minutes["603"].dropSum = -INFINITY;
    day.minutes["604"].peakLoad = std::nan("");
    day.routines.push_back({"neck", platform::Date(), most, most, least, std::nullopt, std::nan(""), INFINITY});
    DayLog negative = DayLog::empty("2026-12-09");
    negative.minutes["540"] = bucket(least, least, least);
    negative.minutes["541"] = bucket(-1, -1, -1);
    // The same day twice gives a repeated date and adds the extreme counts again.
    showEverything({day, negative, day});
    // Alone, so no positive count from another day can hide the negative ones.
    showEverything({negative});
}

} // namespace
} // namespace nulva
