/*
 * Turns instants into wall-clock fields and back for one time zone, leaving the arithmetic to
 * ICU's Gregorian calendar. Copies of a calendar share one zone. Reading fields goes through
 * components, which keeps an ICU calendar per thread; day keys, minutes and day comparison build
 * on it. The way back to an instant and the week and hour steps each make a fresh ICU calendar.
 * Region and week rules matter only to the week methods, where explicit rules take precedence over
 * the region's.
 */
#include "platform/foundation/Calendar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>

#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Text.h"

namespace platform {

// A loaded zone, shared by copies of a calendar; each call works on its own clone.
struct Calendar::Zone {
    std::unique_ptr<icu::TimeZone> timeZone;
    std::string id;
};

namespace {

std::string toUtf8(const icu::UnicodeString& text)
{
    std::string result;
    text.toUTF8String(result);
    return result;
}

// Null for a name ICU does not know.
std::unique_ptr<icu::TimeZone> knownZone(const std::string& id)
{
    if (id.empty())
        return nullptr;
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(id)));
    // ICU answers an unknown name with its "unknown" zone, which behaves like GMT, and not with
    // null. Without this comparison a mistyped name would pass for a real zone.
    if (!zone || *zone == icu::TimeZone::getUnknown())
        return nullptr;
    return zone;
}

// "/usr/share/zoneinfo/Europe/Berlin" → "Europe/Berlin".
std::string zoneIdFromPath(const std::string& path)
{
    static const std::string marker = "zoneinfo/";
    const auto at = path.rfind(marker);
    // Without the marker the result is empty, which knownZone turns into null, so the caller goes
    // on to its next source.
    if (at == std::string::npos)
        return {};
    return path.substr(at + marker.size());
}

std::unique_ptr<icu::TimeZone> zoneFromEnvironment()
{
    const char* tz = std::getenv("TZ");
    if (!tz)
        return nullptr;
    std::string value = tz;
    // A leading ':' is allowed in TZ. ":/usr/share/zoneinfo/Europe/Berlin" loses the colon here
    // and the folder below, leaving "Europe/Berlin".
    if (!value.empty() && value.front() == ':')
        value.erase(0, 1);
    // TZ set but empty means UTC, unlike TZ unset, which leaves the choice to the host's settings.
    if (value.empty())
        return knownZone("UTC");
    if (value.front() == '/')
        value = zoneIdFromPath(value);
    return knownZone(value);
}

// Read on every call (ICU's own detection caches the host zone for the process).
std::unique_ptr<icu::TimeZone> zoneOfHost()
{
    std::error_code error;
    // Fails where /etc/localtime is a copy and not a link; the zone's name must then come from the
    // sources below.
    const auto target = std::filesystem::read_symlink("/etc/localtime", error);
    if (!error) {
        if (auto zone = knownZone(zoneIdFromPath(target.string())))
            return zone;
    }
    // A zone's name is a few dozen bytes.
    if (const ReadResult file = readRegularFile("/etc/timezone", 4096); file.ok) {
        const std::string_view text(file.bytes);
        // Only the first line counts. Without a newline find gives npos, and substr then takes the
        // whole text.
        if (auto zone = knownZone(std::string(trimmed(text.substr(0, text.find('\n')), " \t\r\n"))))
            return zone;
    }
    std::unique_ptr<icu::TimeZone> detected(icu::TimeZone::detectHostTimeZone());
    if (detected && *detected != icu::TimeZone::getUnknown())
        return detected;
    return nullptr;
}

std::unique_ptr<icu::TimeZone> utc()
{
    // getGMT returns a zone that ICU owns, so the caller gets a clone it may delete.
    return std::unique_ptr<icu::TimeZone>(icu::TimeZone::getGMT()->clone());
}

// An ICU calendar with the status its calls share. ICU functions given a failed status do nothing,
// so a failure sticks and a caller can run several steps before asking ok() once.
class Work {
public:
    // The locale gives only the week rules: the calendar system stays Gregorian.
    explicit Work(const icu::TimeZone& zone, const icu::Locale& locale = icu::Locale::getDefault())
        : m_calendar(zone, locale, m_status)
    {
        // Keep the first of two repeated wall times (a fall-back hour), like "the first instant".
        m_calendar.setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    }

    bool ok() const { return U_SUCCESS(m_status); }
    icu::GregorianCalendar& calendar() { return m_calendar; }
    UErrorCode& status() { return m_status; }

    bool setTime(Date date)
    {
        const double seconds = date.timeIntervalSince1970();
        // A non-finite date is refused without touching m_status, so callers must check this
        // result and not just ok().
        if (!ok() || !std::isfinite(seconds))
            return false;
        m_calendar.setTime(seconds * 1000.0, m_status);
        return ok();
    }

    int get(UCalendarDateFields field)
    {
        const int value = m_calendar.get(field, m_status);
        return ok() ? value : 0;
    }

    std::optional<Date> time()
    {
        // The fields are resolved to an instant only here, so the options for skipped and repeated
        // times must be set before this call.
        const UDate millis = m_calendar.getTime(m_status);
        if (!ok())
            return std::nullopt;
        return Date(millis / 1000.0);
    }

    void setWallTime(int year, int month, int day, int hour, int minute, double second)
    {
        // A new ICU calendar holds the current time; clearing keeps its leftover fields out of the
        // result. The calendar is lenient, so values out of range roll over: day 32 of January
        // becomes 1 February.
        m_calendar.clear();
        m_calendar.set(UCAL_EXTENDED_YEAR, year);
        m_calendar.set(UCAL_MONTH, month - 1);
        m_calendar.set(UCAL_DATE, day);
        m_calendar.set(UCAL_HOUR_OF_DAY, hour);
        m_calendar.set(UCAL_MINUTE, minute);
        const double whole = std::floor(second);
        m_calendar.set(UCAL_SECOND, static_cast<int>(whole));
        // 12.25 gives 12 seconds and 250 milliseconds. 59.9996 rounds to 1000 milliseconds, which
        // the lenient calendar carries into the next minute.
        m_calendar.set(UCAL_MILLISECOND, static_cast<int>(std::lround((second - whole) * 1000.0)));
    }

private:
    // Must stay declared before m_calendar, whose constructor writes to it. Members are
    // initialised in order of declaration, so the other way round this initialiser would erase a
    // construction failure.
    UErrorCode m_status = U_ZERO_ERROR;
    icu::GregorianCalendar m_calendar;
};

} // namespace

Calendar::Calendar(std::shared_ptr<const Zone> zone)
    : m_timeZone(std::move(zone))
    , m_zone(m_timeZone->id)
    , m_region(regionFromEnvironment())
{
}

// TZ and the host's settings are read anew at each call, while a calendar made earlier keeps its
// zone.
Calendar Calendar::current()
{
    auto zone = zoneFromEnvironment();
    if (!zone)
        zone = zoneOfHost();
    if (!zone)
        zone = utc();
    icu::UnicodeString id;
    zone->getID(id);
    auto holder = std::make_shared<Zone>();
    holder->id = toUtf8(id);
    holder->timeZone = std::move(zone);
    return Calendar(std::move(holder));
}

Calendar Calendar::withTimeZone(const std::string& zoneId)
{
    auto zone = knownZone(zoneId);
    auto holder = std::make_shared<Zone>();
    if (zone) {
        holder->id = zoneId;
        holder->timeZone = std::move(zone);
    } else {
        // The id names the zone really used, not the unknown one asked for.
        holder->id = "UTC";
        holder->timeZone = utc();
    }
    return Calendar(std::move(holder));
}

DateComponents Calendar::components(Date date) const
{
    // The engine asks for the minute and day once a second; building an ICU calendar each
    // time costs more than everything else in its tick, so each thread keeps the last one.
    thread_local std::weak_ptr<const Zone> cachedZone;
    thread_local std::unique_ptr<Work> cachedWork;
    // Zones are compared by object, not by name: copies of a calendar reuse the cached work, while
    // two calendars made separately and used in turn rebuild it each time. A zone already freed
    // locks to null and cannot match.
    if (!cachedWork || cachedZone.lock() != m_timeZone) {
        cachedWork = std::make_unique<Work>(*m_timeZone->timeZone);
        cachedZone = m_timeZone;
    }
    Work& work = *cachedWork;
    // The cached work outlives the call, so an earlier failure must be cleared or every later call
    // on this thread would fail too.
    work.status() = U_ZERO_ERROR;
    DateComponents parts;
    if (!work.setTime(date))
        return parts;
    parts.year = work.get(UCAL_EXTENDED_YEAR);
    parts.month = work.get(UCAL_MONTH) + 1;
    parts.day = work.get(UCAL_DATE);
    parts.hour = work.get(UCAL_HOUR_OF_DAY);
    parts.minute = work.get(UCAL_MINUTE);
    parts.second = work.get(UCAL_SECOND);
    // ICU counts from Sunday = 1 to Saturday = 7, the same scale as firstWeekday.
    parts.weekday = work.get(UCAL_DAY_OF_WEEK);
    // All or nothing: if one field failed, the others are not handed out either.
    if (!work.ok())
        return DateComponents{};
    return parts;
}

Date Calendar::date(int year, int month, int day, int hour, int minute, int second, SkippedTime skipped) const
{
    return date(DateComponents{year, month, day, hour, minute, second}, skipped).value_or(Date());
}

std::optional<Date> Calendar::date(const DateComponents& parts, SkippedTime skipped) const
{
    // setWallTime subtracts 1 from the month, which would overflow for this value.
    if (parts.month == std::numeric_limits<int>::min())
        return std::nullopt;
    Work work(*m_timeZone->timeZone);
    // Where clocks jump from 2:00 to 3:00, a wall time of 2:30 becomes 3:00 with nextValid and
    // 3:30 otherwise.
    work.calendar().setSkippedWallTimeOption(skipped == SkippedTime::nextValid ? UCAL_WALLTIME_NEXT_VALID
                                                                                : UCAL_WALLTIME_LAST);
    work.setWallTime(parts.year, parts.month, parts.day, parts.hour, parts.minute, parts.second);
    return work.time();
}

Date Calendar::startOfDay(Date date) const
{
    const DateComponents parts = components(date);
    Work work(*m_timeZone->timeZone);
    // Where midnight does not exist, the day begins at the end of the gap.
    work.calendar().setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    work.setWallTime(parts.year, parts.month, parts.day, 0, 0, 0);
    return work.time().value_or(date);
}

Date Calendar::startOfTomorrow(Date date) const
{
    const DateComponents parts = components(date);
    Work work(*m_timeZone->timeZone);
    work.calendar().setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    // Relies on the rollover of days: 31 January asks for day 32 and gets 1 February. Adding 24
    // hours instead would miss midnight on days with a clock change, which may last 23 or 25
    // hours.
    work.setWallTime(parts.year, parts.month, parts.day + 1, 0, 0, 0);
    return work.time().value_or(date);
}

// Moves by calendar days and keeps the wall time, so the elapsed time can differ from a multiple
// of 24 hours. A wall time that falls into a gap is moved past it by the gap's length.
Date Calendar::addingDays(Date date, int days) const
{
    Work work(*m_timeZone->timeZone);
    if (!work.setTime(date))
        return date;
    work.calendar().setSkippedWallTimeOption(UCAL_WALLTIME_LAST);
    work.calendar().add(UCAL_DATE, days, work.status());
    return work.time().value_or(date);
}

bool Calendar::isSameDay(Date a, Date b) const
{
    const DateComponents first = components(a);
    const DateComponents second = components(b);
    return first.year == second.year && first.month == second.month && first.day == second.day;
}

int Calendar::utcOffset(Date date) const
{
    const double seconds = date.timeIntervalSince1970();
    if (!std::isfinite(seconds))
        return 0;
    int32_t raw = 0;
    int32_t dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    // false says that the time is given in UTC, not local time. Both parts come in milliseconds:
    // Berlin in summer has 3600000 + 3600000, returned as 7200 seconds.
    m_timeZone->timeZone->getOffset(seconds * 1000.0, false, raw, dst, status);
    if (U_FAILURE(status))
        return 0;
    return (raw + dst) / 1000;
}

std::string Calendar::dayKey(Date date) const
{
    const DateComponents parts = components(date);
    return makeDayKey(parts.year, parts.month, parts.day);
}

// The wall clock's minute, 0 to 1439 (14:30 gives 870), not the minutes elapsed since midnight: a
// repeated hour in autumn gives the same numbers twice.
int Calendar::minuteOfDay(Date date) const
{
    const DateComponents parts = components(date);
    return parts.hour * 60 + parts.minute;
}

std::string makeDayKey(int year, int month, int day)
{
    // Large enough for any int values: three of up to 11 characters, two dashes and the terminator
    // make 36. For years 0 to 9999 the zero padding makes keys sort by date as plain text.
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, day);
    return buffer;
}

} // namespace platform

namespace platform {

std::string Calendar::regionFromEnvironment()
{
    std::string value;
    // In order of precedence; a variable that is set but empty counts as unset.
    for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
        if (const char* set = std::getenv(name); set && *set) {
            value = set;
            break;
        }
    }
    // "de_DE.UTF-8" becomes "de_DE". This comes before the comparison below so that "C.UTF-8" is
    // recognised as "C".
    value = value.substr(0, value.find_first_of(".@"));
    if (value.empty() || value == "C" || value == "POSIX")
        return "en_US_POSIX";
    return value;
}

Calendar Calendar::withRegion(const std::string& region) const
{
    Calendar copy = *this;
    copy.m_region = region;
    // The new region's own week rules apply again, so withWeekRules must be called after
    // withRegion to have an effect.
    copy.m_weekRules.reset();
    return copy;
}

Calendar Calendar::withWeekRules(int firstWeekday, int minimumDaysInFirstWeek) const
{
    Calendar copy = *this;
    // Clamped to the range ICU can use, which also keeps the casts in weekOfYear from changing the
    // value: 0 becomes 1, 9 becomes 7.
    copy.m_weekRules = WeekRules{std::clamp(firstWeekday, 1, 7), std::clamp(minimumDaysInFirstWeek, 1, 7)};
    return copy;
}

int Calendar::firstWeekday() const
{
    if (m_weekRules)
        return m_weekRules->firstWeekday;
    Work work(*m_timeZone->timeZone, icu::Locale(m_region.c_str()));
    const int day = work.calendar().getFirstDayOfWeek(work.status());
    // Falls back to Sunday if ICU fails.
    return work.ok() ? day : 1;
}

int Calendar::minimumDaysInFirstWeek() const
{
    if (m_weekRules)
        return m_weekRules->minimumDaysInFirstWeek;
    Work work(*m_timeZone->timeZone, icu::Locale(m_region.c_str()));
    return work.ok() ? work.calendar().getMinimalDaysInFirstWeek() : 1;
}

std::optional<WeekOfYear> Calendar::weekOfYear(Date date) const
{
    Work work(*m_timeZone->timeZone, icu::Locale(m_region.c_str()));
    if (m_weekRules) {
        work.calendar().setFirstDayOfWeek(static_cast<UCalendarDaysOfWeek>(m_weekRules->firstWeekday));
        work.calendar().setMinimalDaysInFirstWeek(static_cast<uint8_t>(m_weekRules->minimumDaysInFirstWeek));
    }
    if (!work.setTime(date))
        return std::nullopt;
    WeekOfYear week;
    // The week's year can differ from the date's: with weeks from Monday and at least 4 days in
    // the first, 1 January 2021 belongs to week 53 of 2020.
    week.yearForWeekOfYear = work.calendar().get(UCAL_YEAR_WOY, work.status());
    week.weekOfYear = work.calendar().get(UCAL_WEEK_OF_YEAR, work.status());
    if (!work.ok())
        return std::nullopt;
    return week;
}

std::optional<Date> Calendar::startOfWeek(Date date) const
{
    Work work(*m_timeZone->timeZone, icu::Locale(m_region.c_str()));
    if (!work.setTime(date))
        return std::nullopt;
    const int first = m_weekRules ? m_weekRules->firstWeekday : work.calendar().getFirstDayOfWeek(work.status());
    const int weekday = work.calendar().get(UCAL_DAY_OF_WEEK, work.status());
    if (!work.ok())
        return std::nullopt;
    // Back to the week's first day by the calendar, then to the start of that day (where
    // midnight does not exist, the end of the gap).
    work.calendar().setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    // Adding 7 keeps the remainder from going negative: with Monday (2) first, a Wednesday (4)
    // goes back 2 days and a Sunday (1) goes back 6.
    work.calendar().add(UCAL_DATE, -((weekday - first + 7) % 7), work.status());
    work.calendar().set(UCAL_HOUR_OF_DAY, 0);
    work.calendar().set(UCAL_MINUTE, 0);
    work.calendar().set(UCAL_SECOND, 0);
    work.calendar().set(UCAL_MILLISECOND, 0);
    return work.time();
}

std::optional<Date> Calendar::addingHours(Date date, int hours) const
{
    Work work(*m_timeZone->timeZone, icu::Locale(m_region.c_str()));
    if (!work.setTime(date))
        return std::nullopt;
    // Adds elapsed hours, unlike addingDays: where clocks jump from 2:00 to 3:00, one hour after
    // 1:30 is 3:30.
    work.calendar().add(UCAL_HOUR, hours, work.status());
    return work.time();
}

} // namespace platform
