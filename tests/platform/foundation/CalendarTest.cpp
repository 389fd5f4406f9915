/*
 * Checks the conversion between instants and local calendar days in zones whose clocks change.
 * Expected values are instants built from UTC fields, so they do not depend on the calendar code
 * being tested. The tables concentrate on the hours around a clock change, where a local time is
 * missing or occurs twice and a day lasts 23 or 25 hours. Day keys, day starts, day arithmetic and
 * wall-time lookups are held against each other there, followed by zone selection, non-finite
 * dates and key padding.
 */
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Calendar.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/UtcDate.h"

using platform::Calendar;
using platform::Date;
using nulva::test::utcDate;
using platform::DateComponents;
using platform::SkippedTime;

namespace {

constexpr double hour = 3600.0;

TEST(Calendar, BerlinInstantsAcrossBothChanges)
{
    const Calendar berlin = Calendar::withTimeZone("Europe/Berlin");
    struct Row {
        Date instant;
        const char* dayKey;
        int minuteOfDay;
        int utcOffset;
    };
    // In spring the minute of the day jumps from 119 to 180 between 00:59 and 01:00 UTC. In autumn
    // 00:30 and 01:30 UTC both give minute 150, and only the offset, 7200 or 3600, tells them
    // apart.
    const std::vector<Row> table{
        // Spring forward 2026-03-29: 02:00 CET becomes 03:00 CEST.
        {utcDate(2026, 3, 28, 22, 59, 59), "2026-03-28", 23 * 60 + 59, 3600},
        {utcDate(2026, 3, 28, 23, 0, 0), "2026-03-29", 0, 3600},
        {utcDate(2026, 3, 29, 0, 59, 0), "2026-03-29", 60 + 59, 3600},
        {utcDate(2026, 3, 29, 1, 0, 0), "2026-03-29", 3 * 60, 7200},
        {utcDate(2026, 3, 29, 21, 59, 0), "2026-03-29", 23 * 60 + 59, 7200},
        {utcDate(2026, 3, 29, 22, 0, 0), "2026-03-30", 0, 7200},
        // Fall back 2026-10-25: 03:00 CEST becomes 02:00 CET; 02:30 happens twice.
        {utcDate(2026, 10, 24, 22, 0, 0), "2026-10-25", 0, 7200},
        {utcDate(2026, 10, 25, 0, 30, 0), "2026-10-25", 2 * 60 + 30, 7200},
        {utcDate(2026, 10, 25, 1, 30, 0), "2026-10-25", 2 * 60 + 30, 3600},
        {utcDate(2026, 10, 25, 22, 59, 59), "2026-10-25", 23 * 60 + 59, 3600},
        {utcDate(2026, 10, 25, 23, 0, 0), "2026-10-26", 0, 3600},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.dayKey + std::string(" ") + std::to_string(row.minuteOfDay));
        EXPECT_EQ(berlin.dayKey(row.instant), row.dayKey);
        EXPECT_EQ(berlin.minuteOfDay(row.instant), row.minuteOfDay);
        EXPECT_EQ(berlin.utcOffset(row.instant), row.utcOffset);
    }
}

TEST(Calendar, BerlinDaysAroundTheChangesHaveTheirRealLength)
{
    const Calendar berlin = Calendar::withTimeZone("Europe/Berlin");
    struct Row {
        Date noon;
        Date expectedStart;
        double length;
    };
    // The first column is 12:00 in Berlin: 10:00 UTC in summer time and 11:00 UTC in winter time.
    const std::vector<Row> table{
        {utcDate(2026, 3, 29, 10), utcDate(2026, 3, 28, 23), 23 * hour},
        {utcDate(2026, 10, 25, 11), utcDate(2026, 10, 24, 22), 25 * hour},
        {utcDate(2026, 7, 1, 10), utcDate(2026, 6, 30, 22), 24 * hour},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(berlin.dayKey(row.noon));
        const Date start = berlin.startOfDay(row.noon);
        EXPECT_EQ(start, row.expectedStart);
        // The start of a day must be its own start, or repeated rounding would wander into the day
        // before.
        EXPECT_EQ(berlin.startOfDay(start), start);
        EXPECT_EQ(berlin.startOfTomorrow(row.noon) - start, row.length);
        // Tomorrow must be reached by the calendar; adding 86400 seconds would miss midnight by an
        // hour on the first two rows.
        EXPECT_EQ(berlin.startOfTomorrow(row.noon), berlin.addingDays(start, 1));
        EXPECT_TRUE(berlin.isSameDay(start, row.noon));
        // One second before the start already belongs to the previous day, so the boundary is
        // exact.
        EXPECT_FALSE(berlin.isSameDay(start - 1.0, row.noon));
    }
}

TEST(Calendar, AddingDaysKeepsTheWallTimeAcrossChanges)
{
    const Calendar berlin = Calendar::withTimeZone("Europe/Berlin");
    struct Row {
        Date from;
        int days;
        Date expected;
    };
    // The local clock time is kept and the elapsed time gives way. Sixty days back from 1 May
    // 12:00 CEST (10:00 UTC) is 2 March 12:00 CET (11:00 UTC). In the gap, 02:30 is read with the
    // offset from before the change, +1, which gives 01:30 UTC, shown as 03:30 CEST.
    const std::vector<Row> table{
        // 12:00 CET on the 28th → 12:00 CEST on the 29th: 23 hours later.
        {utcDate(2026, 3, 28, 11), 1, utcDate(2026, 3, 29, 10)},
        {utcDate(2026, 3, 30, 10), -1, utcDate(2026, 3, 29, 10)},
        {utcDate(2026, 3, 30, 10), -2, utcDate(2026, 3, 28, 11)},
        // 09:30 CEST on the 24th → 09:30 CET on the 25th: 25 hours later.
        {utcDate(2026, 10, 24, 7, 30), 1, utcDate(2026, 10, 25, 8, 30)},
        // Sixty days back across the spring change (prune cutoff).
        {utcDate(2026, 5, 1, 10), -60, utcDate(2026, 3, 2, 11)},
        {utcDate(2026, 5, 1, 10), 0, utcDate(2026, 5, 1, 10)},
        // 02:30 on the 28th lands in the gap on the 29th and moves forward, out of the gap.
        {utcDate(2026, 3, 28, 1, 30), 1, utcDate(2026, 3, 29, 1, 30)},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(berlin.dayKey(row.from) + " + " + std::to_string(row.days));
        EXPECT_EQ(berlin.addingDays(row.from, row.days), row.expected);
    }
}

TEST(Calendar, WallTimeInsideTheGapMovesForward)
{
    const Calendar berlin = Calendar::withTimeZone("Europe/Berlin");
    // No clock in Berlin shows 02:30 on this day. The checks below ask only that the result lies
    // after the gap, on the same day and in hour 3.
    const Date inGap = berlin.date(2026, 3, 29, 2, 30);
    EXPECT_GE(inGap, utcDate(2026, 3, 29, 1, 0));
    EXPECT_EQ(berlin.dayKey(inGap), "2026-03-29");
    EXPECT_EQ(berlin.components(inGap).hour, 3);

    EXPECT_EQ(berlin.date(2026, 3, 29, 12, 0, 5), utcDate(2026, 3, 29, 10, 0, 5));
    // The repeated hour is read as its first occurrence.
    EXPECT_EQ(berlin.date(2026, 10, 25, 2, 30), utcDate(2026, 10, 25, 0, 30));
}

TEST(Calendar, SkippedWallTimeCanTakeTheEndOfTheGap)
{
    const Calendar berlin = Calendar::withTimeZone("Europe/Berlin");
    // The same missing 02:30 read in two ways: nextValid stops at the first instant after the gap,
    // 03:00 CEST, while shifted keeps the 30 minutes and gives 03:30 CEST.
    EXPECT_EQ(berlin.date(2026, 3, 29, 2, 30, 0, SkippedTime::nextValid), utcDate(2026, 3, 29, 1, 0));
    EXPECT_EQ(berlin.date(2026, 3, 29, 2, 30, 0, SkippedTime::shifted), utcDate(2026, 3, 29, 1, 30));
    // Outside the gap both agree; the repeated hour is its first occurrence either way.
    EXPECT_EQ(berlin.date(2026, 3, 29, 4, 0, 0, SkippedTime::nextValid), utcDate(2026, 3, 29, 2, 0));
    EXPECT_EQ(berlin.date(2026, 10, 25, 2, 30, 0, SkippedTime::nextValid), utcDate(2026, 10, 25, 0, 30));

    DateComponents parts;
    parts.year = 2026;
    parts.month = 13; // rolls over into the next year
    parts.day = 1;
    // Month 13 of 2026 is January 2027. Midnight on the 1st in Berlin, at UTC+1, is 23:00 UTC on
    // 31 December 2026.
    EXPECT_EQ(berlin.date(parts, SkippedTime::nextValid), std::optional<Date>(utcDate(2026, 12, 31, 23, 0)));
}

TEST(Calendar, ComponentsOfABerlinInstant)
{
    // Two minutes and three seconds after the spring change, so the hour must come from the new
    // offset: 1 + 2 = 3.
    const auto parts = Calendar::withTimeZone("Europe/Berlin").components(utcDate(2026, 3, 29, 1, 2, 3));
    EXPECT_EQ(parts.year, 2026);
    EXPECT_EQ(parts.month, 3);
    EXPECT_EQ(parts.day, 29);
    EXPECT_EQ(parts.hour, 3);
    EXPECT_EQ(parts.minute, 2);
    EXPECT_EQ(parts.second, 3);
    // Weekdays count from 1 for Sunday to 7 for Saturday.
    EXPECT_EQ(parts.weekday, 1); // a Sunday
}

// Zones whose clocks jump at midnight: the day starts at 01:00.
TEST(Calendar, DayWithoutMidnightStartsAtItsFirstInstant)
{
    struct Row {
        const char* zone;
        Date laterThatDay;
        Date dayBefore;
        Date firstInstant; // 01:00 local, the end of the gap
        const char* dayKey;
    };
    // In São Paulo midnight at UTC-3 is 03:00 UTC, the very instant at which the clock moves on to
    // 01:00. Havana does the same from UTC-5, at 05:00 UTC.
    const std::vector<Row> table{
        {"America/Sao_Paulo", utcDate(2018, 11, 4, 15), utcDate(2018, 11, 3, 15), utcDate(2018, 11, 4, 3), "2018-11-04"},
        {"America/Havana", utcDate(2024, 3, 10, 16), utcDate(2024, 3, 9, 17), utcDate(2024, 3, 10, 5), "2024-03-10"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.zone);
        const Calendar calendar = Calendar::withTimeZone(row.zone);
        const Date start = calendar.startOfDay(row.laterThatDay);
        EXPECT_EQ(start, row.firstInstant);
        EXPECT_EQ(calendar.dayKey(start), row.dayKey);
        // The first minute of this day is 60, so code must not take minute 0 as the mark of a
        // day's start.
        EXPECT_EQ(calendar.minuteOfDay(start), 60);
        // Going back one second lands at 23:59:59 of the day before, which proves that no earlier
        // instant belongs to the day.
        EXPECT_EQ(calendar.dayKey(start - 1.0), calendar.dayKey(row.dayBefore));
        EXPECT_EQ(calendar.startOfTomorrow(row.dayBefore), start);
        // Asking for the date without a time means midnight, which is missing here, so it has to
        // resolve to the same first instant.
        EXPECT_EQ(calendar.date(calendar.components(start).year, calendar.components(start).month,
                                calendar.components(start).day),
                  start);
        // 00:30 the day before, one day on, falls into the gap: it moves forward into the new day.
        const Date halfPastMidnight = calendar.startOfDay(row.dayBefore) + 1800.0;
        // 1800 seconds after midnight is 00:30, a time that the next day does not have.
        const Date next = calendar.addingDays(halfPastMidnight, 1);
        EXPECT_GE(next, start);
        EXPECT_EQ(calendar.dayKey(next), row.dayKey);
    }
}

TEST(Calendar, UnknownZoneIsUtc)
{
    const Calendar calendar = Calendar::withTimeZone("Mars/Olympus_Mons");
    // An unknown name gives a working UTC calendar and no error, so the id is the way for a caller
    // to notice.
    EXPECT_EQ(calendar.timeZoneId(), "UTC");
    EXPECT_EQ(calendar.utcOffset(utcDate(2026, 7, 1)), 0);
    EXPECT_EQ(calendar.dayKey(utcDate(2026, 7, 1, 23, 59)), "2026-07-01");
}

TEST(Calendar, CurrentFollowsTzWhenCalled)
{
    {
        // Each guard lives in its own block, so one value of TZ is gone before the next is set. A
        // leading colon is allowed in TZ and must not end up in the id.
        nulva::test::ScopedEnv tz("TZ", ":Europe/Berlin");
        EXPECT_EQ(Calendar::current().timeZoneId(), "Europe/Berlin");
    }
    {
        nulva::test::ScopedEnv tz("TZ", "Asia/Tokyo");
        const Calendar tokyo = Calendar::current();
        EXPECT_EQ(tokyo.timeZoneId(), "Asia/Tokyo");
        EXPECT_EQ(tokyo.utcOffset(utcDate(2026, 1, 1)), 9 * 3600);
    }
    {
        // TZ may also name a zone file by its full path; the id is the part below the zoneinfo
        // folder.
        nulva::test::ScopedEnv tz("TZ", "/usr/share/zoneinfo/America/New_York");
        EXPECT_EQ(Calendar::current().timeZoneId(), "America/New_York");
    }
}

TEST(Calendar, NonFiniteDateDoesNotCrash)
{
    const Calendar berlin = Calendar::withTimeZone("Europe/Berlin");
    // NaN belongs to no day. The calendar answers with a key that no real date has and with offset
    // 0.
    const Date nan(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(berlin.dayKey(nan), "0000-00-00");
    EXPECT_EQ(berlin.utcOffset(nan), 0);
}

TEST(Calendar, DayKeyIsZeroPadded)
{
    EXPECT_EQ(platform::makeDayKey(2026, 3, 9), "2026-03-09");
    // The year is filled up to four digits, so that keys sort as text in the order of their dates.
    EXPECT_EQ(platform::makeDayKey(987, 12, 31), "0987-12-31");
}

} // namespace
