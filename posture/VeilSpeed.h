#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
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

// 0.6, 1.0, 1.6: how much faster than normal.
double rateFactor(VeilSpeed speed);
// Coverage per second before the load factor: 0.05 times the rate factor.
double riseStep(VeilSpeed speed);
// 20 / rate factor, halves rounded up (12.5 gives 13): shown to the user and pacing the
// settings' preview, not the veil itself.
std::int64_t nominalSeconds(VeilSpeed speed);
// "veil.speed." + the raw value; the views look it up.
std::string titleKey(VeilSpeed speed);

} // namespace nulva
