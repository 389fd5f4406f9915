/*
 * Converts the status item text setting to raw text and back, and lists its cases.
 */
#include "posture/StatusItemText.h"

#include <array>

namespace nulva {

namespace {

constexpr std::array allStatusItemTexts{
    StatusItemText::none,
    StatusItemText::angle,
    StatusItemText::score,
};

} // namespace

std::string_view rawValue(StatusItemText value)
{
    switch (value) {
    // An ordinary case with its own text: fromRaw("none") gives a filled optional, while unknown
    // text gives an empty one.
    case StatusItemText::none:
        return "none";
    case StatusItemText::angle:
        return "angle";
    case StatusItemText::score:
        return "score";
    }
    return {};
}

template<>
std::optional<StatusItemText> fromRaw<StatusItemText>(std::string_view raw)
{
    for (StatusItemText value : allStatusItemTexts) {
        if (rawValue(value) == raw)
            return value;
    }
    return std::nullopt;
}

template<>
std::span<const StatusItemText> allCases<StatusItemText>()
{
    // Callers get a view of the array itself, not a copy.
    return allStatusItemTexts;
}

} // namespace nulva
