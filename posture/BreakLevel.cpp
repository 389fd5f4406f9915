/*
 * Converts break levels to and from their raw strings; fromRaw() searches with rawValue(), so the
 * spellings stand in one place.
 */
#include "posture/BreakLevel.h"

#include <array>

namespace nulva {

namespace {

// A new level must be added here too, or fromRaw() would not find it and allCases() would omit it.
constexpr std::array allBreakLevels{
    BreakLevel::early,
    BreakLevel::normal,
    BreakLevel::late,
};

} // namespace

std::string_view rawValue(BreakLevel value)
{
    switch (value) {
    case BreakLevel::early:
        return "early";
    case BreakLevel::normal:
        return "normal";
    case BreakLevel::late:
        return "late";
    }
    return {};
}

template<>
std::optional<BreakLevel> fromRaw<BreakLevel>(std::string_view raw)
{
    for (BreakLevel value : allBreakLevels) {
        if (rawValue(value) == raw)
            return value;
    }
    return std::nullopt;
}

template<>
std::span<const BreakLevel> allCases<BreakLevel>()
{
    return allBreakLevels;
}

} // namespace nulva
