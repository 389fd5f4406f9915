#include "ui/style/Formatting.h"

#include <cmath>
#include <memory>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include "platform/foundation/Calendar.h"
#include "ui/style/CurrentUILanguage.h"

namespace nulva {

namespace {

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

} // namespace

std::string formatPercent(double fraction)
{
    UErrorCode status = U_ZERO_ERROR;
    auto formatter = icu::number::NumberFormatter::withLocale(interfaceLocale())
                         .unit(icu::NoUnit::percent())
                         .precision(icu::number::Precision::integer());
    double percent = fraction * 100.0;
    // Rounded here, not by ICU (half-even), so that the text agrees with the values shown
    // beside it; far outside any real share the double is left to ICU as it is.
    if (std::isfinite(percent) && std::abs(percent) < 1e15)
        percent = std::round(percent) + 0.0; // + 0.0: no "-0%"
    const auto formatted = formatter.formatDouble(percent, status);
    const icu::UnicodeString text = formatted.toString(status);
    if (U_FAILURE(status))
        return {};
    return toUtf8(text);
}

std::string formatTimeShort(platform::Date date)
{
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, interfaceLocale()));
    if (!format)
        return {};
    format->adoptTimeZone(icu::TimeZone::createTimeZone(
        icu::UnicodeString::fromUTF8(platform::Calendar::current().timeZoneId())));
    icu::UnicodeString text;
    format->format(date.timeIntervalSince1970() * 1000.0, text);
    return toUtf8(text);
}

} // namespace nulva
