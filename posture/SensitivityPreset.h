#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "posture/RawValue.h"

namespace nulva {

// How far and how long the head must drop before a slouch counts.
enum class SensitivityPreset {
    gentle,
    balanced,
    strict,
    custom,
};

std::string_view rawValue(SensitivityPreset value);
template<>
std::optional<SensitivityPreset> fromRaw<SensitivityPreset>(std::string_view raw);
template<>
std::span<const SensitivityPreset> allCases<SensitivityPreset>();
// Localised name of the preset ("sensitivity." + raw value in the main bundle).
std::string title(SensitivityPreset preset);

} // namespace nulva
