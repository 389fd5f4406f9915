#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "posture/RawValue.h"

namespace nulva {

// Neck load at which a break is called due: early, normal or late.
enum class BreakLevel {
    early,
    normal,
    late,
};

std::string_view rawValue(BreakLevel value);
template<>
std::optional<BreakLevel> fromRaw<BreakLevel>(std::string_view raw);
template<>
std::span<const BreakLevel> allCases<BreakLevel>();

} // namespace nulva
