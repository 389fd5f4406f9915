#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/foundation/Calendar.h"
#include "ui/style/DayKeyDate.h"

namespace nulva {
namespace {

TEST(DayKeyDateTest, ThreeIntegerPartsMakeADay)
{
    const platform::Calendar berlin = platform::Calendar::withTimeZone("Europe/Berlin");
    const struct {
        const char* key;
        std::optional<std::string> day; // the day key of the date, none for no date
    } rows[] = {
        {"2026-12-08", "2026-12-08"},
        {"2024-03-05", "2024-03-05"},
        {"2026-3-5", "2026-03-05"},
        {"+2026-12-08", "2026-12-08"},
        {"2026--12-08", "2026-12-08"},      // empty parts are dropped
        {"-2026-12-08-", "2026-12-08"},
        {"2026-x-12-08", "2026-12-08"},     // parts that are no integer are dropped
        {"2026-13-01", "2027-01-01"},       // the calendar rolls over
        {"2026-02-30", "2026-03-02"},
        {"2026-12", std::nullopt},
        {"2026-12-08-01", std::nullopt},
        {"a-b-c", std::nullopt},
        {"", std::nullopt},
        {"---", std::nullopt},
        {"2026-12-0x8", std::nullopt},
        {"2026-12- 8", std::nullopt},
        {"2026-12-++8", std::nullopt},
        {"99999999999999999999-12-08", std::nullopt}, // no integer: two parts left
        {"9999999999-12-08", std::nullopt},           // an integer the calendar cannot place
        {"2026-12-2147483648", std::nullopt},
    };
    for (const auto& row : rows) {
        const std::optional<platform::Date> date = dayKeyDate(row.key, berlin);
        ASSERT_EQ(date.has_value(), row.day.has_value()) << row.key;
        if (date) {
            EXPECT_EQ(berlin.dayKey(*date), *row.day) << row.key;
        }
    }
}

TEST(DayKeyDateTest, TheStartOfTheDayAlsoWithoutAMidnight)
{
    const platform::Calendar berlin = platform::Calendar::withTimeZone("Europe/Berlin");
    EXPECT_EQ(dayKeyDate("2026-12-08", berlin), berlin.date(2026, 12, 8));
    // Santiago's clocks skip 00:00 on 2026-09-06: the day starts at 01:00.
    const platform::Calendar santiago = platform::Calendar::withTimeZone("America/Santiago");
    const std::optional<platform::Date> date = dayKeyDate("2026-09-06", santiago);
    ASSERT_TRUE(date);
    EXPECT_EQ(santiago.dayKey(*date), "2026-09-06");
    EXPECT_EQ(santiago.minuteOfDay(*date), 60);
}

} // namespace
} // namespace nulva
