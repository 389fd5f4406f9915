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

// Where a wall time that the clocks skip (inside a spring-forward gap) is placed.
enum class SkippedTime {
    // Keeps its distance from the hour before the gap: 02:30 becomes 03:30.
    shifted,
    // The first instant after the gap: 02:30 becomes 03:00.
    nextValid,
};

// The Gregorian calendar in one time zone. Day arithmetic is calendar arithmetic
// (same wall time n days later), correct across DST changes.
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

private:
    struct Zone;

    explicit Calendar(std::shared_ptr<const Zone> zone);

    std::shared_ptr<const Zone> m_timeZone;
    std::string m_zone;
};

// The key of a day given its parts.
std::string makeDayKey(int year, int month, int day);

} // namespace platform
