#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Date.h"

namespace platform {

// Instants as RFC 3339 text in the years 0000 ... 9999, as the history and the widget's
// snapshot write them.
class IsoDate {
public:
    IsoDate() = delete;

    // UTC with whole seconds: "2026-12-08T09:05:00Z" (a fraction is cut off).
    static std::optional<std::string> format(Date date);
    // The same form; a numeric offset ("+01:00") is taken too, a fraction is not.
    static std::optional<Date> parse(std::string_view text);
};

} // namespace platform
