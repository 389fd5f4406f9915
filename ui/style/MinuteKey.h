#pragma once

#include <optional>
#include <string_view>

namespace nulva {

// The key of a minute bucket in a day file: the minute of the day as decimal text.
class MinuteKey {
public:
    MinuteKey() = delete;

    static constexpr int minutesPerDay = 1440;

    // The minute a key names: decimal digits with an optional leading "+" or "-", kept only
    // when it lies in 0 ... 1439. Anything else (empty, letters, spaces, "1440", "-5") is none:
    // a damaged file must not put a minute before midnight or after the day.
    static std::optional<int> parse(std::string_view key);
    // Whether key is the text the writer makes for its minute ("435", not "+435" or "0435").
    static bool isCanonical(std::string_view key, int minute);
};

} // namespace nulva
