#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "posture/PauseController.h"

namespace nulva {

// The pause lengths an intent accepts, by raw value; the pause controller's durations.
enum class PauseLength {
    thirtyMinutes,
    oneHour,
    untilTomorrow,
};

inline constexpr PauseLength defaultPauseLength = PauseLength::oneHour;

std::string_view rawValue(PauseLength length);
// Exactly one of the three raw values; anything else is none.
std::optional<PauseLength> pauseLengthFromRaw(std::string_view raw);
std::span<const PauseLength> allPauseLengths();
// "intents.pause." + the raw value.
std::string displayKey(PauseLength length);
PauseController::Duration duration(PauseLength length);

} // namespace nulva
