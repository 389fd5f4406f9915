#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "posture/RawValue.h"

namespace nulva {

// Spoken cue or chime when a slouch begins.
enum class SlouchSoundChoice {
    voice,
    nulvaTone,
};

std::string_view rawValue(SlouchSoundChoice value);
template<>
std::optional<SlouchSoundChoice> fromRaw<SlouchSoundChoice>(std::string_view raw);
template<>
std::span<const SlouchSoundChoice> allCases<SlouchSoundChoice>();

} // namespace nulva
