#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "posture/RawValue.h"

namespace nulva {

// Play the cue once per slouch, or again every minute while it lasts.
enum class SlouchSoundRepeat {
    once,
    everyMinute,
};

std::string_view rawValue(SlouchSoundRepeat value);
template<>
std::optional<SlouchSoundRepeat> fromRaw<SlouchSoundRepeat>(std::string_view raw);
template<>
std::span<const SlouchSoundRepeat> allCases<SlouchSoundRepeat>();

} // namespace nulva
