#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Date.h"

namespace platform {

struct DateComponents {
    int year = 0;
    int month = 0;   // 1...12
    int day = 0;     // 1...31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 0; // 1 = Sunday ... 7 = Saturday
};

// A week of the week-based year: 2026-W1 is the week that holds the year's first days as
// the week rules count them.
struct WeekOfYear {
    int yearForWeekOfYear = 0;
    int weekOfYear = 0;

    bool operator==(const WeekOfYear&) const = default;
};

// Where a wall time that the clocks skip (inside a spring-forward gap) is placed.
enum class SkippedTime {
    // Keeps its distance from the hour before the gap: 02:30 becomes 03:30.
    shifted,
    // The first instant after the gap: 02:30 becomes 03:00.
    nextValid,
};

// The Gregorian calendar in one time zone. Day arithmetic is calendar arithmetic
// (same wall time n days later), correct across DST changes. Weeks follow the rules of a
// region (first weekday, minimal days of the first week), the user's unless set.
class Calendar {
public:
    // The system's current zone ($TZ or /etc/localtime), read when called.
    static Calendar current();
    // A fixed IANA zone such as "Europe/Berlin"; an unknown name gives UTC.
    static Calendar withTimeZone(const std::string& zoneId);

    const std::string& timeZoneId() const { return m_zone; }

    DateComponents components(Date date) const;
    // The instant of the given local wall time; a time inside a DST gap moves forward as
    // skipped says, a repeated time is its first occurrence. Fields out of range roll over
    // (month 13 is January of the next year).
    Date date(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
              SkippedTime skipped = SkippedTime::shifted) const;
    // The same from parts (weekday unused); none when the calendar cannot place them.
    std::optional<Date> date(const DateComponents& parts, SkippedTime skipped) const;
    // The first instant of date's day.
    Date startOfDay(Date date) const;
    Date startOfTomorrow(Date date) const;
    Date addingDays(Date date, int days) const;
    bool isSameDay(Date a, Date b) const;
    // Offset from UTC at date, seconds.
    int utcOffset(Date date) const;

    // "%04d-%02d-%02d" of the local day.
    std::string dayKey(Date date) const;
    // hour × 60 + minute.
    int minuteOfDay(Date date) const;

    // The user's region for formats and weeks: LC_ALL, else LC_TIME, else LANG, without
    // encoding or modifier ("de_DE.UTF-8" → "de_DE"); "C" and "POSIX" are ICU's en_US_POSIX.
    static std::string regionFromEnvironment();
    // This calendar with the week rules of region ("de_DE"), or with the given first weekday
    // (1 = Sunday) and minimal days of the first week (1 ... 7).
    Calendar withRegion(const std::string& region) const;
    Calendar withWeekRules(int firstWeekday, int minimumDaysInFirstWeek) const;
    const std::string& region() const { return m_region; }
    int firstWeekday() const;
    int minimumDaysInFirstWeek() const;
    // None for an instant the calendar cannot place.
    std::optional<WeekOfYear> weekOfYear(Date date) const;
    // The first instant of the first day of date's week.
    std::optional<Date> startOfWeek(Date date) const;
    // hours of elapsed time later, whatever the clocks do meanwhile.
    std::optional<Date> addingHours(Date date, int hours) const;

private:
    struct Zone;
    struct WeekRules {
        int firstWeekday = 0;
        int minimumDaysInFirstWeek = 0;
    };

    explicit Calendar(std::shared_ptr<const Zone> zone);

    std::shared_ptr<const Zone> m_timeZone;
    std::string m_zone;
    std::string m_region;
    std::optional<WeekRules> m_weekRules;
};

// The key of a day given its parts.
std::string makeDayKey(int year, int month, int day);

} // namespace platform
