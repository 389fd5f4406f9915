/*
 * Writes numbers, times, dates and durations through ICU in the current interface language. Each
 * call reads the language code anew and builds its own formatter; only the patterns found for a
 * language and skeleton are kept, behind a mutex. Values that are not finite become a dash,
 * whereas an ICU failure gives an empty string. Time zones and date formats are passed as raw
 * pointers that the receiving helper takes over, so callers must hand in objects of their own.
 */
#include "ui/style/Formatting.h"

#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>
#include <unicode/numberformatter.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Calendar.h"
#include "ui/style/CurrentUILanguage.h"
#include "ui/style/RoundHalfAway.h"

namespace nulva {

namespace {

constexpr const char* noData = "-";

icu::Locale interfaceLocale()
{
    return icu::Locale(currentUILanguageCode().c_str());
}

std::string toUtf8(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

icu::TimeZone* processTimeZone()
{
    // ICU hands over a new object here; the caller must delete it or pass it to something that
    // adopts it.
    return icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(platform::Calendar::current().timeZoneId()));
}

double icuMillis(platform::Date date)
{
    return date.timeIntervalSince1970() * 1000.0;
}

// The locale's own pattern for the fields of skeleton. Finding it loads the locale's whole
// pattern data (a quarter of a millisecond), so each language's answer is kept.
std::optional<icu::UnicodeString> bestPattern(const std::string& language, const char* skeleton)
{
    static std::mutex mutex;
    static std::map<std::pair<std::string, std::string>, icu::UnicodeString> patterns;
    // The lock is held during the load as well, so two threads asking for the same pattern do not
    // both build it.
    const std::lock_guard lock(mutex);
    const auto key = std::pair{language, std::string(skeleton)};
    if (const auto known = patterns.find(key); known != patterns.end())
        return known->second;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icu::Locale(language.c_str()), status));
    // Failures are not stored, so the next call for this language and skeleton tries again.
    if (U_FAILURE(status) || !generator)
        return std::nullopt;
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(skeleton), status);
    if (U_FAILURE(status))
        return std::nullopt;
    return patterns.emplace(key, pattern).first->second;
}

// date's fields of skeleton as the interface language writes them, in zone (adopted).
std::string formatWithSkeleton(double millis, const char* skeleton, icu::TimeZone* zone)
{
    // Owned from the first line, so that the early returns below free the zone; release() later
    // passes it to the format.
    std::unique_ptr<icu::TimeZone> ownedZone(zone);
    if (!std::isfinite(millis))
        return noData;
    // Read once and used for both pattern and locale; a language change in between could otherwise
    // mix the two.
    const std::string language = currentUILanguageCode();
    const std::optional<icu::UnicodeString> pattern = bestPattern(language, skeleton);
    if (!pattern)
        return {};
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(language.c_str());
    icu::SimpleDateFormat format(*pattern, locale, status);
    if (U_FAILURE(status))
        return {};
    format.adoptTimeZone(ownedZone.release());
    icu::UnicodeString text;
    format.format(millis, text);
    return toUtf8(text);
}

// date by format (adopted), in the process's time zone.
std::string formatInProcessZone(platform::Date date, icu::DateFormat* format)
{
    // Takes ownership before any return, so the format is freed on every path.
    std::unique_ptr<icu::DateFormat> owned(format);
    if (!std::isfinite(date.timeIntervalSince1970()))
        return noData;
    // ICU's create functions return null when they cannot build a format.
    if (!owned)
        return {};
    owned->adoptTimeZone(processTimeZone());
    icu::UnicodeString text;
    owned->format(icuMillis(date), text);
    return toUtf8(text);
}

} // namespace

std::string formatPercent(double fraction)
{
    double percent = fraction * 100.0;
    // Tested after the multiplication, because a finite fraction such as 1e307 becomes infinite
    // when multiplied by 100.
    if (!std::isfinite(percent))
        return noData;
    UErrorCode status = U_ZERO_ERROR;
    // The percent unit adds the locale's sign but does not scale, hence the multiplication by 100
    // above.
    auto formatter = icu::number::NumberFormatter::withLocale(interfaceLocale())
                         .unit(icu::NoUnit::percent())
                         .precision(icu::number::Precision::integer());
    // Rounded here, not by ICU (half-even), so that the text agrees with the values shown
    // beside it; far outside any real share the double is left to ICU as it is.
    if (std::abs(percent) < 1e15)
        percent = double(roundHalfAway(percent).value_or(0)); // an integer: no "-0%"
    const auto formatted = formatter.formatDouble(percent, status);
    const icu::UnicodeString text = formatted.toString(status);
    // ICU calls do nothing once status holds a failure, so this one check covers both steps above.
    if (U_FAILURE(status))
        return {};
    return toUtf8(text);
}

std::string formatTimeShort(platform::Date date)
{
    return formatInProcessZone(date, icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, interfaceLocale()));
}

std::string formatWeekdayShort(platform::Date date)
{
    // A date that is not finite stays so in milliseconds and comes back as the dash.
    return formatWithSkeleton(icuMillis(date), "EEE", processTimeZone());
}

std::string formatWeekdayWide(platform::Date date)
{
    return formatWithSkeleton(icuMillis(date), "EEEE", processTimeZone());
}

std::string formatHourLabel(int hour)
{
    // The hour of a day without clock changes: on a spring-forward day "today at 2" would
    // read 3.
    const int ofDay = ((hour % 24) + 24) % 24;
    // The hour is placed on 1 January 1970 and read in GMT, which has no clock changes: 26 becomes
    // 2, or 7,200,000 ms, and -1 becomes 23. getGMT() returns ICU's shared zone, so a clone is
    // given away instead.
    return formatWithSkeleton(ofDay * 3600.0 * 1000.0, "j", icu::TimeZone::getGMT()->clone());
}

std::string formatDateAbbreviated(platform::Date date)
{
    return formatInProcessZone(date, icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, interfaceLocale()));
}

std::string formatDateTimeAbbreviated(platform::Date date)
{
    return formatInProcessZone(date, icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium,
                                                                             icu::DateFormat::kShort, interfaceLocale()));
}

std::string formatDuration(double seconds)
{
    if (!std::isfinite(seconds))
        return noData;
    // The arithmetic stays in double, so a huge length cannot overflow an integer. 3725 seconds
    // give 1 hour and, from the remaining 125, 2 minutes; the last 5 seconds are dropped.
    const double whole = std::max(std::floor(seconds), 0.0);
    const double hours = std::floor(whole / 3600.0);
    const double minutes = std::floor((whole - hours * 3600.0) / 60.0);

    UErrorCode status = U_ZERO_ERROR;
    icu::MeasureFormat format(interfaceLocale(), UMEASFMT_WIDTH_SHORT, status);
    if (U_FAILURE(status))
        return {};
    // A unit of 0 is left out, unless nothing would be left.
    icu::Measure measures[2] = {
        icu::Measure(icu::Formattable(hours), icu::MeasureUnit::createHour(status), status),
        icu::Measure(icu::Formattable(minutes), icu::MeasureUnit::createMinute(status), status),
    };
    if (U_FAILURE(status))
        return {};
    // Start and count select a run of the array: 3725 seconds use both entries, 3600 the hour
    // alone, 1800 the minutes alone, and 20 the minutes as 0.
    const icu::Measure* first = hours > 0 ? &measures[0] : &measures[1];
    const int32_t count = hours > 0 && minutes > 0 ? 2 : 1;
    icu::UnicodeString text;
    icu::FieldPosition position(icu::FieldPosition::DONT_CARE);
    format.formatMeasures(first, count, text, position, status);
    if (U_FAILURE(status))
        return {};
    return toUtf8(text);
}

std::string formatDegrees(double degrees)
{
    // Rounding to an integer also turns -0.4 into a plain 0 without a sign, and the 64-bit result
    // matches the %lld in the key.
    const std::optional<std::int64_t> rounded = roundHalfAway(degrees);
    if (!rounded)
        return noData;
    return platform::Bundle::main().localizedFormat("unit.degrees %lld", {*rounded});
}

} // namespace nulva
