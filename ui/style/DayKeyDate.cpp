/*
 * Turns a day key into the start of that day. The text is cut at its dashes, each piece is read as
 * a whole number, and the numbers reach the calendar only after their count and size are checked.
 * Those checks come first because the components are narrowed to int.
 */
#include "ui/style/DayKeyDate.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <vector>

namespace nulva {

namespace {

// Decimal digits with an optional leading sign, as a 64-bit integer.
std::optional<std::int64_t> decimalInteger(std::string_view text)
{
    // std::from_chars accepts a minus sign but no plus, so one leading plus is taken off here.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.front() == '+')
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: "12x" stops at the x and is refused, as is a number too
    // large for 64 bits.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

bool isPlaceable(std::int64_t value)
{
    constexpr std::int64_t limit = 1'000'000;
    return value >= -limit && value <= limit;
}

} // namespace

std::optional<platform::Date> dayKeyDate(std::string_view key, const platform::Calendar& calendar)
{
    std::vector<std::int64_t> parts;
    while (!key.empty()) {
        const std::size_t dash = key.find('-');
        const std::string_view part = key.substr(0, dash);
        // Doubled dashes leave empty parts, so "2026--12-08" still gives 2026, 12 and 8.
        if (!part.empty()) {
            if (const std::optional<std::int64_t> value = decimalInteger(part))
                parts.push_back(*value);
        }
        if (dash == std::string_view::npos)
            break;
        key.remove_prefix(dash + 1);
    }
    if (parts.size() != 3)
        return std::nullopt;
    for (const std::int64_t part : parts) {
        if (!isPlaceable(part))
            return std::nullopt;
    }
    platform::DateComponents components;
    components.year = int(parts[0]);
    components.month = int(parts[1]);
    components.day = int(parts[2]);
    // Where midnight is skipped, the day begins at the end of the gap.
    return calendar.date(components, platform::SkippedTime::nextValid);
}

} // namespace nulva
