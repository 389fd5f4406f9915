#include "ui/style/MinuteKey.h"

#include <charconv>

namespace nulva {

std::optional<int> MinuteKey::parse(std::string_view key)
{
    bool negative = false;
    if (!key.empty() && (key.front() == '+' || key.front() == '-')) {
        negative = key.front() == '-';
        key.remove_prefix(1);
    }
    if (key.empty())
        return std::nullopt;
    int value = 0;
    for (const char c : key) {
        if (c < '0' || c > '9')
            return std::nullopt;
        // Past the day already: the rest only has to be digits.
        if (value < minutesPerDay)
            value = value * 10 + (c - '0');
    }
    if (negative && value != 0)
        return std::nullopt;
    if (value >= minutesPerDay)
        return std::nullopt;
    return value;
}

bool MinuteKey::isCanonical(std::string_view key, int minute)
{
    char buffer[12];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, minute);
    return error == std::errc() && key == std::string_view(buffer, std::size_t(end - buffer));
}

} // namespace nulva
