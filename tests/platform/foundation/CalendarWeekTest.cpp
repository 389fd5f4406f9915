/*
 * Checks week rules: which region the environment selects, which first weekday and minimal days it
 * brings, and how these place an instant in a numbered week. Calendars are derived step by step,
 * from a time zone to a region to explicit rules. The same instants are then asked under different
 * rules, mostly around New Year, where the week's year and the calendar year part. Week starts are
 * also checked across a clock change, and non-finite dates must give no value.
 */
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/foundation/Calendar.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/UtcDate.h"

using platform::Calendar;
using platform::Date;
using nulva::test::utcDate;
using platform::WeekOfYear;

namespace {

TEST(CalendarWeek, TheRegionComesFromTheLocaleVariablesInTheirOrder)
{
    using nulva::test::ScopedEnv;
    // LC_ALL comes before LC_TIME, and that before LANG. Encoding and modifier are cut off, so
    // en_GB.UTF-8@euro gives en_GB. C, POSIX and no setting at all give en_US_POSIX.
    const struct {
        std::optional<std::string> all;
        std::optional<std::string> time;
        std::optional<std::string> lang;
        const char* region;
    } rows[] = {
        {"de_DE.UTF-8", "en_US.UTF-8", "fr_FR.UTF-8", "de_DE"},
        {std::nullopt, "en_GB.UTF-8@euro", "fr_FR.UTF-8", "en_GB"},
        {"", "", "tr_TR", "tr_TR"},
        {std::nullopt, std::nullopt, "C", "en_US_POSIX"},
        {std::nullopt, std::nullopt, std::nullopt, "en_US_POSIX"},
        {"POSIX", std::nullopt, "de_DE", "en_US_POSIX"},
    };
    for (const auto& row : rows) {
        // The three guards have to live until both checks are done, as the region is read from the
        // environment at each call.
        ScopedEnv all("LC_ALL", row.all);
        ScopedEnv time("LC_TIME", row.time);
        ScopedEnv lang("LANG", row.lang);
        EXPECT_EQ(Calendar::regionFromEnvironment(), row.region);
        EXPECT_EQ(Calendar::withTimeZone("UTC").region(), row.region);
    }
}

TEST(CalendarWeek, RegionsGiveTheirWeekRules)
{
    const Calendar utcCalendar = Calendar::withTimeZone("UTC");
    // First weekday 1 is Sunday and 2 is Monday. The second number says how many days of the new
    // year a week needs to count as its week 1.
    const struct {
        const char* region;
        int firstWeekday;
        int minimumDays;
    } rows[] = {
        {"de_DE", 2, 4},
        {"en_US", 1, 1},
        {"en_US_POSIX", 1, 1},
        {"fr_FR", 2, 4},
    };
    for (const auto& row : rows) {
        const Calendar calendar = utcCalendar.withRegion(row.region);
        EXPECT_EQ(calendar.firstWeekday(), row.firstWeekday) << row.region;
        EXPECT_EQ(calendar.minimumDaysInFirstWeek(), row.minimumDays) << row.region;
    }
    // Explicit rules win over those of the region set before them.
    const Calendar set = utcCalendar.withRegion("de_DE").withWeekRules(1, 7);
    EXPECT_EQ(set.firstWeekday(), 1);
    EXPECT_EQ(set.minimumDaysInFirstWeek(), 7);
}

TEST(CalendarWeek, WeeksOfTheWeekBasedYear)
{
    const Calendar berlin = Calendar::withTimeZone("Europe/Berlin");
    // The week from Monday 29 December 2025 has four days in 2026, enough for week 1 in de_DE. 9
    // February is 42 days later, so week 7. The week of 1 January 2027 has only three days in the
    // new year from Monday on, so it stays week 53 of 2026.
    const struct {
        Calendar calendar;
        Date instant;
        WeekOfYear week;
    } rows[] = {
        // Monday 29 December 2025, 09:00 in Berlin.
        {berlin.withWeekRules(2, 1), utcDate(2025, 12, 29, 8), {2026, 1}},
        {berlin.withRegion("de_DE"), utcDate(2025, 12, 29, 8), {2026, 1}},
        {berlin.withRegion("de_DE"), utcDate(2026, 2, 9, 8), {2026, 7}},
        // Sunday 28 December 2025 still belongs to 2025 where weeks start on Monday.
        {berlin.withRegion("de_DE"), utcDate(2025, 12, 28, 12), {2025, 52}},
        // ... and to 2026 where they start on Sunday and one day makes a week.
        {berlin.withRegion("en_US"), utcDate(2025, 12, 28, 12), {2026, 1}},
        // Friday 1 January 2027: with four minimal days, the last week of 2026.
        {berlin.withRegion("de_DE"), utcDate(2027, 1, 1, 12), {2026, 53}},
        {berlin.withRegion("en_US"), utcDate(2027, 1, 1, 12), {2027, 1}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.calendar.weekOfYear(row.instant), row.week) << row.instant.timeIntervalSince1970();
    }
    // A date that is not finite has no week, and the result is empty.
    EXPECT_FALSE(berlin.weekOfYear(Date(std::numeric_limits<double>::quiet_NaN())));
}

TEST(CalendarWeek, AWeekStartsAtMidnightOfItsFirstDay)
{
    const Calendar berlin = Calendar::withTimeZone("Europe/Berlin").withRegion("de_DE");
    // Wednesday 11 February 2026, 15:00 → Monday 9 February, 00:00 (UTC+1).
    EXPECT_EQ(berlin.startOfWeek(utcDate(2026, 2, 11, 14)), utcDate(2026, 2, 8, 23));
    EXPECT_EQ(berlin.startOfWeek(utcDate(2026, 2, 8, 23)), utcDate(2026, 2, 8, 23)) << "its own first instant";
    // With Sunday as first day, the same Wednesday belongs to a week that starts a day earlier, on
    // 8 February at 00:00 local time.
    EXPECT_EQ(berlin.withRegion("en_US").startOfWeek(utcDate(2026, 2, 11, 14)), utcDate(2026, 2, 7, 23));

    // The week whose Sunday moves the New York clocks forward: 09:00 of elapsed time after
    // its start is 10:00 on the wall.
    const Calendar newYork = Calendar::withTimeZone("America/New_York").withRegion("en_US");
    const auto start = newYork.startOfWeek(utcDate(2026, 3, 10, 12));
    // The value is dereferenced below, so the test must stop here if there is none.
    ASSERT_TRUE(start);
    EXPECT_EQ(*start, utcDate(2026, 3, 8, 5));
    const auto later = newYork.addingHours(*start, 9);
    ASSERT_TRUE(later);
    // Hours are added as elapsed time, unlike days: 05:00 UTC plus 9 hours is 14:00 UTC, which at
    // UTC-4 reads 10:00.
    EXPECT_EQ(*later - *start, 9 * 3600.0);
    EXPECT_EQ(newYork.components(*later).hour, 10);

    EXPECT_FALSE(berlin.startOfWeek(Date(std::numeric_limits<double>::infinity())));
    EXPECT_FALSE(berlin.addingHours(Date(std::numeric_limits<double>::quiet_NaN()), 9));
}

} // namespace
