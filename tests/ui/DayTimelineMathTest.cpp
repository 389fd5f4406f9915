#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Calendar.h"
#include "tests/ui/DayFixtures.h"
#include "ui/style/DayTimelineMath.h"
#include "ui/style/MinuteKey.h"

namespace nulva {
namespace {

using fixtures::bucket;
using Minutes = DayTimelineMath::Minutes;
using Span = std::optional<TrackedState>;

constexpr Span untracked = std::nullopt;
constexpr Span upright = TrackedState::upright;
constexpr Span drifting = TrackedState::drifting;
constexpr Span slouching = TrackedState::slouching;

TEST(MinuteKeyTest, DecimalTextOfAMinuteOfTheDay)
{
    const struct {
        const char* key;
        std::optional<int> minute;
        bool canonical;
    } rows[] = {
        {"0", 0, true},
        {"545", 545, true},
        {"1439", 1439, true},
        // Other spellings of a minute are not read: the day file drops them.
        {"+435", std::nullopt, false},
        {"0435", std::nullopt, false},
        {"-0", std::nullopt, false},
        {"000000000000000000000000001", std::nullopt, false},
        {"1440", std::nullopt, false},
        {"-5", std::nullopt, false},
        {"99999999999999999999999", std::nullopt, false},
        {"", std::nullopt, false},
        {"+", std::nullopt, false},
        {"+-5", std::nullopt, false},
        {"abc", std::nullopt, false},
        {"5 ", std::nullopt, false},
        {"\xd9\xa5", std::nullopt, false}, // an Arabic-Indic five
    };
    for (const auto& row : rows) {
        EXPECT_EQ(MinuteKey::parse(row.key), row.minute) << row.key;
        if (row.minute) {
            EXPECT_EQ(MinuteKey::isCanonical(row.key, *row.minute), row.canonical) << row.key;
        }
    }
}

TEST(DayTimelineMathTest, StartMinute)
{
    const struct {
        const char* name;
        Minutes minutes;
        int now;
        int start;
    } rows[] = {
        {"empty at 10:00: two hours back", {}, 600, 480},
        {"empty at 00:30: never before midnight", {}, 30, 0},
        {"first record at 07:15, now 14:00", {{"435", bucket(10, 0, 0)}}, 840, 435},
        {"a record inside the last two hours moves nothing", {{"800", bucket(10, 0, 0)}}, 840, 720},
        {"a bucket of zeros does not count", {{"300", bucket(0, 0, 0)}}, 840, 720},
        {"letters are ignored", {{"abc", bucket(10, 0, 0)}}, 840, 720},
        {"a plus sign is ignored", {{"+435", bucket(10, 0, 0)}}, 840, 720},
        {"minute 0 counts", {{"0", bucket(0, 0, 1)}}, 840, 0},
        {"the day's last minute counts", {{"1439", bucket(1, 0, 0)}}, 1439, 1319},
        {"past the day is ignored", {{"1440", bucket(1, 0, 0)}}, 840, 720},
        {"a blank key is ignored", {{"", bucket(1, 0, 0)}}, 840, 720},
        {"a key with a space is ignored", {{" 435", bucket(1, 0, 0)}}, 840, 720},
        {"a now past the day is taken as the day's last minute", {}, 5000, 1319},
        {"a negative now is taken as midnight", {}, -30, 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(DayTimelineMath::startMinute(row.minutes, row.now), row.start) << row.name;
}

// Fault mended: a signed key from a damaged file ("-5") started the strip before midnight,
// and every hover time then fell back to now.
TEST(DayTimelineMathTest, NegativeKeysDoNotStartTheStripBeforeMidnight)
{
    const Minutes minutes{{"-5", bucket(30, 0, 0)}, {"-0", bucket(0, 0, 0)}, {"600", bucket(10, 0, 0)}};
    EXPECT_EQ(DayTimelineMath::startMinute(minutes, 720), 600);
    EXPECT_EQ(DayTimelineMath::startMinute({{"-5", bucket(30, 0, 0)}}, 30), 0);
    const auto spans = DayTimelineMath::segments({{"-5", bucket(30, 0, 0)}}, 100, 30);
    EXPECT_EQ(spans.size(), 31u);
    EXPECT_EQ(spans, std::vector<Span>(31, untracked));
}

TEST(DayTimelineMathTest, SpanCountsAndTies)
{
    const struct {
        const char* name;
        Minutes minutes;
        int count;
        int now;
        std::vector<Span> spans;
    } rows[] = {
        {"empty at 10:00: 121 minutes, all untracked", {}, 3, 600, {untracked, untracked, untracked}},
        {"3 upright and 3 slouching: slouching", {{"600", bucket(3, 0, 3)}}, 1, 600, {slouching}},
        {"3 upright and 3 drifting: upright", {{"600", bucket(3, 3, 0)}}, 1, 600, {upright}},
        {"more drifting than upright: drifting", {{"600", bucket(2, 3, 0)}}, 1, 600, {drifting}},
        {"slouching ties the larger of the others", {{"600", bucket(1, 5, 5)}}, 1, 600, {slouching}},
        {"slouching below the larger other", {{"600", bucket(1, 5, 4)}}, 1, 600, {drifting}},
        {"a count below 1 asks for one span", {{"600", bucket(1, 0, 0)}}, 0, 600, {upright}},
        {"each span sums its own minutes",
         {{"480", bucket(60, 0, 0)}, {"540", bucket(0, 60, 0)}, {"600", bucket(0, 0, 60)}},
         3,
         600,
         {upright, drifting, slouching}},
        // Minutes are looked up by the text the writer makes: "+540" starts nothing here,
        // and "0540" is not minute 540.
        {"keys not as written count for no span", {{"0540", bucket(60, 0, 0)}, {"+600", bucket(60, 0, 0)}}, 1, 600, {untracked}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(DayTimelineMath::segments(row.minutes, row.count, row.now), row.spans) << row.name;
}

// Fault mended: a span's sums of counts read from a day file saturate instead of overflowing.
TEST(DayTimelineMathTest, SumsOfHugeCountsSaturate)
{
    constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t least = std::numeric_limits<std::int64_t>::min();
    const Minutes minutes{
        {"540", bucket(most, 0, most)},
        {"541", bucket(most, most, most)},
        {"542", bucket(0, most, 0)},
        {"600", bucket(least, least, 0)},
        {"601", bucket(least, 0, 1)},
    };
    EXPECT_EQ(DayTimelineMath::segments(minutes, 2, 659), (std::vector<Span>{slouching, untracked}));
    EXPECT_EQ(DayTimelineMath::startMinute(minutes, 659), 539);
}

TEST(DayTimelineMathTest, NeverMoreSpansThanMinutes)
{
    // A strip 400 points wide asks for 100 spans; at 00:30 there are 31 minutes to show.
    EXPECT_EQ(DayTimelineMath::segments({}, 100, 30).size(), 31u);
    // The widget asks for 32: fewer just after midnight, 32 later on.
    EXPECT_EQ(DayTimelineMath::segments({}, 32, 10).size(), 11u);
    EXPECT_EQ(DayTimelineMath::segments({}, 32, 600).size(), 32u);
    EXPECT_EQ(DayTimelineMath::segments({}, std::numeric_limits<int>::max(), 1439).size(), 121u);
    EXPECT_EQ(DayTimelineMath::segments({}, std::numeric_limits<int>::min(), 1439).size(), 1u);
}

// The hover label names the first minute of its span: the same minute the segmentation
// summed from, for every span of every size.
TEST(DayTimelineMathTest, HoverMinuteIsTheSpansFirstMinute)
{
    for (const int now : {0, 59, 600, 1439}) {
        for (const int count : {1, 7, 32, 100, 121}) {
            Minutes minutes;
            const int start = DayTimelineMath::startMinute(minutes, now);
            const int span = now - start + 1;
            const int n = std::clamp(count, 1, span);
            int previous = -1;
            for (int i = 0; i < n; ++i) {
                const int first = DayTimelineMath::spanFirstMinute(i, n, start, now);
                EXPECT_GT(first, previous);
                EXPECT_GE(first, start);
                EXPECT_LE(first, now);
                // Counting one second in that minute marks exactly span i.
                minutes = {{std::to_string(first), bucket(0, 0, 1)}};
                const auto spans = DayTimelineMath::segments(minutes, n, now);
                ASSERT_EQ(int(spans.size()), n);
                EXPECT_EQ(spans[std::size_t(i)], slouching) << now << " " << count << " " << i;
                previous = first;
            }
        }
    }
    EXPECT_EQ(DayTimelineMath::spanFirstMinute(0, 32, 480, 600), 480);
    EXPECT_EQ(DayTimelineMath::spanFirstMinute(31, 32, 480, 600), 480 + 31 * 121 / 32);
}

TEST(DayTimelineMathTest, HoveredIndexStaysOnTheStrip)
{
    const struct {
        double x, width;
        int count;
        std::optional<int> index;
    } rows[] = {
        {0, 400, 100, 0},
        {3.9, 400, 100, 0},
        {4, 400, 100, 1},
        {399, 400, 100, 99},
        {1000, 400, 100, 99}, // beyond the right end: the last span
        {-20, 400, 100, 0},
        {5, 10, 100, 5},      // spans narrower than a point count as one point wide
        {50, 400, 0, std::nullopt},
        {NAN, 400, 10, std::nullopt},
        {INFINITY, 400, 10, 9},
        {10, NAN, 10, std::nullopt},
        {INFINITY, INFINITY, 10, std::nullopt},
    };
    for (const auto& row : rows)
        EXPECT_EQ(DayTimelineMath::hoveredIndex(row.x, row.width, row.count), row.index) << row.x << " " << row.width;
}

TEST(DayTimelineMathTest, DateForMinuteAcrossClockChanges)
{
    const platform::Calendar berlin = platform::Calendar::withTimeZone("Europe/Berlin");
    // Spring: 02:30 does not exist; the first instant after the gap is 03:00 (01:00 UTC).
    const platform::Date spring = berlin.date(2026, 3, 29, 12, 0);
    EXPECT_EQ(DayTimelineMath::dateForMinute(150, spring, berlin), platform::Date(1774746000.0));
    // Autumn: 02:30 happens twice; the first is 00:30 UTC.
    const platform::Date autumn = berlin.date(2026, 10, 25, 12, 0);
    EXPECT_EQ(DayTimelineMath::dateForMinute(150, autumn, berlin), platform::Date(1792888200.0));
    // An ordinary minute, and hours past the day taken modulo 24.
    EXPECT_EQ(berlin.minuteOfDay(DayTimelineMath::dateForMinute(545, spring, berlin)), 545);
    EXPECT_EQ(berlin.dayKey(DayTimelineMath::dateForMinute(1500, spring, berlin)), "2026-03-29");
    EXPECT_EQ(berlin.minuteOfDay(DayTimelineMath::dateForMinute(1500, spring, berlin)), 60);
    // No such minute: now.
    EXPECT_EQ(DayTimelineMath::dateForMinute(-5, spring, berlin), spring);
}

} // namespace
} // namespace nulva
