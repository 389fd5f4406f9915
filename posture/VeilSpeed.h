#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "posture/RawValue.h"

namespace nulva {

// How fast the screen veil moves.
enum class VeilSpeed {
    gentle,
    normal,
    firm,
};

std::string_view rawValue(VeilSpeed value);
template<>
std::optional<VeilSpeed> fromRaw<VeilSpeed>(std::string_view raw);
template<>
std::span<const VeilSpeed> allCases<VeilSpeed>();

} // namespace nulva
