/*
 * Turns an instant and a calendar into a week's key, or into nothing while the week has not
 * opened. The instants are given in UTC, so the calendar's zone decides the local hour and its
 * region or week rules decide the first day and the numbering.
 */
#include <cmath>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "nudges/WeekKey.h"
#include "tests/support/UtcDate.h"

namespace nulva {
namespace {

using platform::Calendar;
using platform::Date;
using test::utcDate;

// A week's digest becomes possible at 09:00 of its first day in the user's calendar.
TEST(WeekKeyTest, KeysFromNineOnTheWeeksFirstDay)
{
    const Calendar berlin = Calendar::withTimeZone("Europe/Berlin");
    const Calendar germany = berlin.withRegion("de_DE");
    const Calendar america = Calendar::withTimeZone("America/New_York").withRegion("en_US");
    // In February Berlin is an hour ahead of UTC and New York five behind, so 08:00 and 14:00 UTC
    // are both 09:00 local. The year in a key belongs to the week: 29 December 2025 falls in week
    // 1 of 2026. On the short Sunday midnight is 05:00 UTC, so the nine hours are over at 14:00
    // UTC.
    const struct {
        const char* name;
        Calendar calendar;
        Date now;
        std::optional<std::string> key;
    } rows[] = {
        {"Monday 08:59", germany, utcDate(2026, 2, 9, 7, 59), std::nullopt},
        {"Monday 09:00", germany, utcDate(2026, 2, 9, 8), "2026-W7"},
        {"Sunday evening, the week before", germany, utcDate(2026, 2, 8, 20), "2026-W6"},
        {"late December, next year's week 1", berlin.withWeekRules(2, 1), utcDate(2025, 12, 29, 8), "2026-W1"},
        {"the same in Germany", germany, utcDate(2025, 12, 29, 8), "2026-W1"},
        {"Sunday starts the American week", america, utcDate(2026, 2, 8, 13, 59), std::nullopt},
        {"Sunday 09:00 in New York", america, utcDate(2026, 2, 8, 14), "2026-W7"},
        {"Monday is no first day there", america, utcDate(2026, 2, 9, 13), "2026-W7"},
        // The clocks go forward on that Sunday: nine hours of it end at 10:00.
        {"a short Sunday", america, utcDate(2026, 3, 8, 13, 59), std::nullopt},
        {"a short Sunday, nine hours in", america, utcDate(2026, 3, 8, 14), "2026-W11"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(weekKey(row.now, row.calendar), row.key) << row.name;
    // A date that is not a number has no week.
    EXPECT_EQ(weekKey(Date(std::nan("")), germany), std::nullopt);
}

} // namespace
} // namespace nulva
