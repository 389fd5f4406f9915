#include "ui/style/MinuteKey.h"

#include <charconv>

#include "posture/DayLog.h"

namespace nulva {

std::optional<int> MinuteKey::parse(std::string_view key)
{
    // The day file's reader drops the same keys: one rule for both.
    return DayLog::minuteOfKey(key);
}

bool MinuteKey::isCanonical(std::string_view key, int minute)
{
    char buffer[12];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, minute);
    return error == std::errc() && key == std::string_view(buffer, std::size_t(end - buffer));
}

} // namespace nulva
