/*
 * Pins the exact text that the interface formatters write for percents, times, weekdays, dates,
 * hours, durations, angles and capitals. The language comes from an InterfaceLanguage guard and
 * the time zone from the TZ variable, both process-wide state that lasts for a scope. Expectations
 * therefore depend on which guards are alive, and a test without a language guard relies on
 * English having been put back by the one before. Further cases cover values that are not finite,
 * rounding of halves, and days on which the clocks change.
 */
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Calendar.h"
#include "platform/foundation/TextCase.h"
#include "tests/support/ScopedEnv.h"
#include "tests/ui/InterfaceLanguage.h"
#include "ui/style/DayKeyDate.h"
#include "ui/style/DayTimelineMath.h"
#include "ui/style/Formatting.h"

namespace nulva {
namespace {

TEST(FormatPercentTest, WholePercentsInEnglish)
{
    // The guard needs a name: an unnamed temporary would be destroyed at the end of the statement,
    // and the checks would run after English had been put back.
    InterfaceLanguage language("en");
    const struct {
        double fraction;
        const char* text;
    } rows[] = {
        {0.8, "80%"},
        {0.0, "0%"},
        {1.0, "100%"},
        {0.42, "42%"},
        {0.004, "0%"},
        {-0.004, "0%"}, // never "-0%"
        {0.999, "100%"},
        {1.3, "130%"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(formatPercent(row.fraction), row.text) << row.fraction;
}

// The today intent rounds its value half away from zero; the text beside it must agree,
// also where ICU's own half-even rounding would not (0.125 → 12).
TEST(FormatPercentTest, HalvesRoundAwayFromZeroLikeTheValueBesideIt)
{
    InterfaceLanguage language("en");
    EXPECT_EQ(formatPercent(0.125), "13%");
    EXPECT_EQ(formatPercent(0.005), "1%");
    // Steps of a quarter percent meet each half exactly where rounding could differ: good = 2 is
    // 0.5 percent and must read 1%, good = 50 is 12.5 percent and must read 13%.
    for (int good = 0; good <= 400; ++good) {
        const double ratio = good / 400.0;
        const long value = std::lround(ratio * 100);
        EXPECT_EQ(formatPercent(ratio), std::to_string(value) + "%") << ratio;
    }
}

TEST(FormatPercentTest, FollowsTheInterfaceLanguageNotTheSystem)
{
    // The system language stays English while the interface language changes, so a formatter that
    // looked at LANG would write "80%" in each block and fail.
    nulva::test::ScopedEnv lang("LANG", std::string("en_US.UTF-8"));
    {
        InterfaceLanguage language("de");
        EXPECT_EQ(formatPercent(0.8), "80\u00a0%");
    }
    {
        InterfaceLanguage language("fr");
        EXPECT_EQ(formatPercent(0.8), "80\u00a0%");
    }
    {
        // Turkish puts the sign before the number, so appending a sign to a rounded number is not
        // enough.
        InterfaceLanguage language("tr");
        EXPECT_EQ(formatPercent(0.8), "%80");
    }
    // The guards above are gone, so this also checks that the language really went back to
    // English.
    EXPECT_EQ(formatPercent(0.8), "80%");
}

TEST(FormatPercentTest, NonFiniteValuesDoNotFail)
{
    InterfaceLanguage language("en");
    EXPECT_EQ(formatPercent(std::nan("")), "-");
    EXPECT_EQ(formatPercent(INFINITY), "-");
    // A finite value beyond any integer type still has to produce some text; the digits themselves
    // are left open.
    EXPECT_FALSE(formatPercent(1e300).empty());
}

TEST(FormatTimeShortTest, ShortTimeInTheInterfaceLanguageAndTheSystemZone)
{
    nulva::test::ScopedEnv zone("TZ", std::string("Europe/Berlin"));
    const platform::Date tenUtc(1796724000.0); // 2026-12-08 10:00 UTC, 11:00 in Berlin
    {
        InterfaceLanguage language("de");
        EXPECT_EQ(formatTimeShort(tenUtc), "11:00");
    }
    {
        InterfaceLanguage language("ja");
        EXPECT_EQ(formatTimeShort(tenUtc), "11:00");
    }
    // No language guard is alive here, so the text is English. The parts are searched for
    // separately, which leaves open the kind of space between the time and AM.
    const std::string english = formatTimeShort(tenUtc);
    EXPECT_NE(english.find("11:00"), std::string::npos) << english;
    EXPECT_NE(english.find("AM"), std::string::npos) << english;

    // The same instant is 19:00 in Tokyo, so the zone must be read anew for a call and not kept
    // from the first one. The two TZ guards are destroyed in reverse order, this one first.
    nulva::test::ScopedEnv tokyo("TZ", std::string("Asia/Tokyo"));
    EXPECT_NE(formatTimeShort(tenUtc).find("7:00"), std::string::npos);
}

// One row per interface language: what every formatter writes for the same values, in
// Berlin. The system's own language stays English throughout.
TEST(FormattersTest, EachInterfaceLanguageWritesItsOwnWay)
{
    nulva::test::ScopedEnv zone("TZ", std::string("Europe/Berlin"));
    nulva::test::ScopedEnv lang("LANG", std::string("en_US.UTF-8"));
    // The two instants lie 43200 seconds, exactly 12 hours, apart. They show which languages use a
    // 12-hour clock and which pad the morning hour with a zero.
    const platform::Date morning(1796717100.0); // Tuesday 2026-12-08 09:05 in Berlin
    const platform::Date evening(1796760300.0); // the same day, 21:05
    const struct {
        const char* code;
        std::vector<std::string> percents; // 0, 0.8, 1, 0.125
        std::string morning, evening;
        std::string weekday, weekdayWide, date;
        std::vector<std::string> hours;     // 0, 12, 23
        // Minutes are cut, not rounded: 59 s is still 0 minutes and 3599 s still 59. A full hour
        // is written without a minutes part, and 3661 s loses its last second.
        std::vector<std::string> durations; // 59, 60, 3599, 3600, 3661 s
        std::string capitals;               // "istanbul" upper-cased
    } rows[] = {
        {"en", {"0%", "80%", "100%", "13%"}, "9:05\u202fAM", "9:05\u202fPM", "Tue", "Tuesday", "Dec 8, 2026",
         {"12\u202fAM", "12\u202fPM", "11\u202fPM"}, {"0 min", "1 min", "59 min", "1 hr", "1 hr, 1 min"}, "ISTANBUL"},
        {"de", {"0\u00a0%", "80\u00a0%", "100\u00a0%", "13\u00a0%"}, "09:05", "21:05", "Di", "Dienstag", "08.12.2026",
         {"00 Uhr", "12 Uhr", "23 Uhr"}, {"0 Min.", "1 Min.", "59 Min.", "1 Std.", "1 Std., 1 Min."}, "ISTANBUL"},
        {"tr", {"%0", "%80", "%100", "%13"}, "09:05", "21:05", "Sal", "Sal\u0131", "8 Ara 2026",
         {"00", "12", "23"}, {"0 dk.", "1 dk.", "59 dk.", "1 sa.", "1 sa. 1 dk."}, "\u0130STANBUL"},
        {"fr", {"0\u00a0%", "80\u00a0%", "100\u00a0%", "13\u00a0%"}, "09:05", "21:05", "mar.", "mardi", "8 d\u00e9c. 2026",
         {"00 h", "12 h", "23 h"}, {"0\u00a0min", "1\u00a0min", "59\u00a0min", "1\u202fh", "1\u202fh et 1\u00a0min"}, "ISTANBUL"},
        {"ja", {"0%", "80%", "100%", "13%"}, "9:05", "21:05", "\u706b", "\u706b\u66dc\u65e5", "2026/12/08",
         {"0\u6642", "12\u6642", "23\u6642"}, {"0 \u5206", "1 \u5206", "59 \u5206", "1 \u6642\u9593", "1 \u6642\u9593 1 \u5206"}, "ISTANBUL"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        // Made anew for each row and destroyed at the end of the pass, so no language leaks into
        // the next row.
        InterfaceLanguage language(row.code);
        EXPECT_EQ(formatPercent(0.0), row.percents[0]);
        EXPECT_EQ(formatPercent(0.8), row.percents[1]);
        EXPECT_EQ(formatPercent(1.0), row.percents[2]);
        EXPECT_EQ(formatPercent(0.125), row.percents[3]);
        EXPECT_EQ(formatTimeShort(morning), row.morning);
        EXPECT_EQ(formatTimeShort(evening), row.evening);
        EXPECT_EQ(formatWeekdayShort(morning), row.weekday);
        EXPECT_EQ(formatWeekdayWide(morning), row.weekdayWide);
        EXPECT_EQ(formatDateAbbreviated(morning), row.date);
        EXPECT_EQ(formatHourLabel(0), row.hours[0]);
        EXPECT_EQ(formatHourLabel(12), row.hours[1]);
        EXPECT_EQ(formatHourLabel(23), row.hours[2]);
        const double seconds[] = {59, 60, 3599, 3600, 3661};
        for (std::size_t i = 0; i < std::size(seconds); ++i)
            EXPECT_EQ(formatDuration(seconds[i]), row.durations[i]) << seconds[i];
        // Takes the language code as an argument instead of using the current interface language.
        // Turkish is the row that differs, because its small dotted i keeps the dot as a capital.
        EXPECT_EQ(platform::upperCasedForUI("istanbul", row.code), row.capitals);
        EXPECT_EQ(formatDegrees(12.5), "13\u00b0");
    }
}

TEST(FormattersTest, WithoutDataTheFigureIsADash)
{
    // A missing figure may arrive as NaN or as either infinity; dates built from such seconds have
    // to give the dash as well, not some far-off day.
    const double missing[] = {std::nan(""), INFINITY, -INFINITY};
    for (const double value : missing) {
        EXPECT_EQ(formatDuration(value), "-");
        EXPECT_EQ(formatDegrees(value), "-");
        EXPECT_EQ(formatWeekdayShort(platform::Date(value)), "-");
        EXPECT_EQ(formatWeekdayWide(platform::Date(value)), "-");
        EXPECT_EQ(formatDateAbbreviated(platform::Date(value)), "-");
        EXPECT_EQ(formatTimeShort(platform::Date(value)), "-");
    }
}

TEST(FormatDurationTest, LeftoverSecondsAreDroppedAndNothingIsNegative)
{
    InterfaceLanguage language("en");
    EXPECT_EQ(formatDuration(119.9), "1 min");
    // 7199 s is one hour and 3599 s, and the rest counts as 59 full minutes, not as a second hour.
    EXPECT_EQ(formatDuration(7199), "1 hr, 59 min");
    EXPECT_EQ(formatDuration(36000), "10 hr");
    // Negative time is held at zero, so no minus sign appears.
    EXPECT_EQ(formatDuration(-90), "0 min");
    EXPECT_FALSE(formatDuration(1e300).empty());
}

TEST(FormatDegreesTest, HalvesRoundAwayFromZero)
{
    InterfaceLanguage language("en");
    // The sign does not change the rounding: -12.5 goes to -13, away from zero. 1e300 is held at
    // the largest 64-bit integer, since converting it directly would be undefined behaviour.
    const struct {
        double degrees;
        const char* text;
    } rows[] = {
        {12.5, "13\u00b0"}, {12.49, "12\u00b0"}, {-12.5, "-13\u00b0"}, {0.4, "0\u00b0"}, {1e300, "9223372036854775807\u00b0"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(formatDegrees(row.degrees), row.text) << row.degrees;
}

TEST(TextCaseTest, CapitalsFollowTheInterfaceLanguage)
{
    EXPECT_EQ(platform::upperCasedForUI("stats.hours", "en"), "STATS.HOURS");
    EXPECT_EQ(platform::upperCasedForUI("bilgi \u0131\u015f\u0131k", "tr"), "B\u0130LG\u0130 I\u015eIK");
    EXPECT_EQ(platform::upperCasedForUI("bilgi", "de"), "BILGI");
    // The result can be longer than the input: one sharp s becomes two letters.
    EXPECT_EQ(platform::upperCasedForUI("stra\u00dfe", "de"), "STRASSE");
    EXPECT_EQ(platform::upperCasedForUI("\u3072\u3089\u304c\u306a", "ja"), "\u3072\u3089\u304c\u306a");
    // A byte that is not valid UTF-8 turns into the replacement character, and the text before it
    // is kept.
    EXPECT_EQ(platform::upperCasedForUI("a\xff", "en"), "A\ufffd");
    EXPECT_EQ(platform::upperCasedForUI("", "tr"), "");
}

// Fault mended: the hour label used to format "today at hour h", so on a spring-forward day
// the 2 o'clock cell (and the verdict and the digest naming it) read 3.
TEST(FormatHourLabelTest, TheSkippedHourKeepsItsOwnNumber)
{
    // The zone has to be in place before Calendar::current() is called below.
    nulva::test::ScopedEnv zone("TZ", std::string("Europe/Berlin"));
    InterfaceLanguage language("de");
    const platform::Calendar berlin = platform::Calendar::current();
    const platform::Date springDay = berlin.date(2026, 3, 29, 12, 0);
    // Today at 2 o'clock is 03:00 on that day...
    const platform::Date twoOClock = DayTimelineMath::dateForMinute(120, springDay, berlin);
    EXPECT_EQ(formatTimeShort(twoOClock), "03:00");
    // ...but the label of hour 2 is still 2.
    EXPECT_EQ(formatHourLabel(2), "02 Uhr");
    // Hours outside 0 ... 23 wrap around the day: 26 - 24 = 2, and -1 + 24 = 23.
    EXPECT_EQ(formatHourLabel(26), "02 Uhr");
    EXPECT_EQ(formatHourLabel(-1), "23 Uhr");
}

// Weeks with a clock change: seven distinct days with the right weekday names, and 24
// distinct hour labels. Santiago changes at midnight, so one of its days has no 00:00.
TEST(FormattersTest, WeeksWithAClockChange)
{
    const struct {
        const char* zone;
        int year, month, day; // a Monday
    } weeks[] = {
        {"Europe/Berlin", 2026, 3, 23},
        {"Europe/Berlin", 2026, 10, 19},
        {"America/Santiago", 2026, 8, 31},
        {"America/Santiago", 2026, 3, 30},
    };
    const std::vector<std::string> weekdays{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    for (const auto& week : weeks) {
        SCOPED_TRACE(std::string(week.zone) + " " + std::to_string(week.month));
        nulva::test::ScopedEnv zone("TZ", std::string(week.zone));
        InterfaceLanguage language("en");
        const platform::Calendar calendar = platform::Calendar::current();
        // Counting starts from noon, well away from the clock changes around midnight and in the
        // early morning, so each step of a day lands on the next calendar day.
        const platform::Date monday = calendar.date(week.year, week.month, week.day, 12);
        std::set<std::string> keys;
        for (int i = 0; i < 7; ++i) {
            // Takes each day from an instant to its key, from the key to the start of that day,
            // and back to the key. A start that fell before a skipped midnight would give the
            // previous day's key and weekday.
            const std::string key = calendar.dayKey(calendar.addingDays(monday, i));
            keys.insert(key);
            const std::optional<platform::Date> date = dayKeyDate(key, calendar);
            ASSERT_TRUE(date) << key;
            EXPECT_EQ(calendar.dayKey(*date), key);
            EXPECT_EQ(formatWeekdayShort(*date), weekdays[std::size_t(i)]) << key;
        }
        // A set drops duplicates, so a size below 7 means that a day was repeated.
        EXPECT_EQ(keys.size(), 7u);
        std::set<std::string> hours;
        for (int hour = 0; hour < 24; ++hour)
            hours.insert(formatHourLabel(hour));
        // A label made from a real time on the day of the change would show the skipped hour as
        // its neighbour, leaving 23 labels.
        EXPECT_EQ(hours.size(), 24u);
    }
}

} // namespace
} // namespace nulva
