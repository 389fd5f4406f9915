/*
 * Converts pause lengths to and from their raw names and to the pause controller's durations. The
 * names are spelled only in rawValue(); parsing and display keys both go through it, so they
 * cannot drift apart.
 */
#include "app/PauseLength.h"

#include <array>
#include <string>

namespace nulva {

namespace {
// A length missing here could not be parsed from its raw name, even if rawValue() knows it.
constexpr std::array<PauseLength, 3> lengths = {
    PauseLength::thirtyMinutes,
    PauseLength::oneHour,
    PauseLength::untilTomorrow,
};
} // namespace

std::string_view rawValue(PauseLength length)
{
    switch (length) {
    case PauseLength::thirtyMinutes:
        return "thirtyMinutes";
    case PauseLength::oneHour:
        return "oneHour";
    case PauseLength::untilTomorrow:
        return "untilTomorrow";
    }
    // Reached only by a value outside the enumerators, which then reads as the default length.
    return "oneHour";
}

std::optional<PauseLength> pauseLengthFromRaw(std::string_view raw)
{
    for (PauseLength length : lengths) {
        if (rawValue(length) == raw)
            return length;
    }
    return std::nullopt;
}

std::span<const PauseLength> allPauseLengths()
{
    return lengths;
}

std::string displayKey(PauseLength length)
{
    return "intents.pause." + std::string(rawValue(length));
}

PauseController::Duration duration(PauseLength length)
{
    switch (length) {
    case PauseLength::thirtyMinutes:
        return PauseController::Duration::thirtyMinutes;
    case PauseLength::oneHour:
        return PauseController::Duration::oneHour;
    case PauseLength::untilTomorrow:
        return PauseController::Duration::untilTomorrow;
    }
    return PauseController::Duration::oneHour;
}

} // namespace nulva
