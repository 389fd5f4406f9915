/*
 * Converts between instants and fixed-width UTC text with integer day arithmetic, using no time
 * zone data. format floors to whole seconds, splits them into a day number and a second of that
 * day, and gets the date from civilFromDays; parse checks each position and range, then goes back
 * through daysFromCivil. Both refuse instants outside the same two limits, so format can write
 * whatever parse accepts.
 */
#include "platform/foundation/IsoDate.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace platform {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr std::int64_t daysFromCivil(std::int64_t year, int month, int day)
{
    // Years run from March here, which puts the leap day last: January and February count to the
    // year before.
    year -= month <= 2 ? 1 : 0;
    // Division truncates toward zero, so a negative year is lowered first to round down: -1 gives
    // -400 / 400 = -1, not 0.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    // For December 8 the month is 9 from March: (153 * 9 + 2) / 5 = 275, plus 8 - 1 is day 282.
    const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

struct Civil {
    std::int64_t year;
    int month;
    int day;
};

constexpr Civil civilFromDays(std::int64_t days)
{
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    // Takes out the leap days before dividing by 365. The last term keeps the era's final day,
    // 146096, in year 399 instead of 400.
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t shifted = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * shifted + 2) / 5 + 1);
    const int month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
    return Civil{yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// The instants a four-digit year can write.
constexpr std::int64_t firstWritableSecond = daysFromCivil(0, 1, 1) * 86400;
constexpr std::int64_t lastWritableSecond = daysFromCivil(9999, 12, 31) * 86400 + 86399;

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// month must be 1 ... 12, as it indexes the table; parse tests that before it calls.
int daysInMonth(int year, int month)
{
    static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : lengths[month - 1];
}

// Digits at text[at, at + count); -1 when any is not a digit.
int digits(std::string_view text, std::size_t at, std::size_t count)
{
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

std::optional<std::string> IsoDate::format(Date date)
{
    const double seconds = std::floor(date.timeIntervalSince1970());
    // Tested before the cast below, which is undefined for NaN or a value beyond int64.
    if (!std::isfinite(seconds) || seconds < double(firstWritableSecond) || seconds > double(lastWritableSecond))
        return std::nullopt;
    const auto whole = static_cast<std::int64_t>(seconds);
    std::int64_t days = whole / 86400;
    std::int64_t rest = whole % 86400;
    // Before 1970 the remainder is negative: -1 becomes second 86399 of day -1, 23:59:59 on
    // 1969-12-31.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    const Civil civil = civilFromDays(days);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02dZ", static_cast<int>(civil.year), civil.month,
                  civil.day, static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
    return std::string(buffer);
}

std::optional<Date> IsoDate::parse(std::string_view text)
{
    // yyyy-mm-ddThh:mm:ss then Z or ±hh:mm.
    if (text.size() != 20 && text.size() != 25)
        return std::nullopt;
    if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    const int year = digits(text, 0, 4);
    const int month = digits(text, 5, 2);
    const int day = digits(text, 8, 2);
    const int hour = digits(text, 11, 2);
    const int minute = digits(text, 14, 2);
    const int second = digits(text, 17, 2);
    // A -1 from digits fails these ranges too, and so does a leap second written as 60.
    if (year < 0 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour < 0 || hour > 23
        || minute < 0 || minute > 59 || second < 0 || second > 59)
        return std::nullopt;

    std::int64_t offset = 0;
    if (text.size() == 20) {
        if (text[19] != 'Z')
            return std::nullopt;
    } else {
        const char sign = text[19];
        if ((sign != '+' && sign != '-') || text[22] != ':')
            return std::nullopt;
        const int offsetHours = digits(text, 20, 2);
        const int offsetMinutes = digits(text, 23, 2);
        if (offsetHours < 0 || offsetHours > 23 || offsetMinutes < 0 || offsetMinutes > 59)
            return std::nullopt;
        // Subtracted below, since a positive offset is ahead of UTC: 10:05+01:00 is 09:05Z.
        offset = (sign == '+' ? 1 : -1) * (offsetHours * 3600 + offsetMinutes * 60);
    }

    const std::int64_t seconds = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - offset;
    // What cannot be written back would make every later save of the day fail.
    if (seconds < firstWritableSecond || seconds > lastWritableSecond)
        return std::nullopt;
    return Date(static_cast<double>(seconds));
}

} // namespace platform
