/*
 * Converts sensitivity presets to raw text, back again, and to a localised title.
 */
#include "posture/SensitivityPreset.h"

#include <array>

#include "platform/foundation/Bundle.h"

namespace nulva {

namespace {

// Must list every case in declaration order: fromRaw() cannot find a preset that is left out, and
// allCases() would not offer it.
constexpr std::array allSensitivityPresets{
    SensitivityPreset::gentle,
    SensitivityPreset::balanced,
    SensitivityPreset::strict,
    SensitivityPreset::custom,
};

} // namespace

std::string_view rawValue(SensitivityPreset value)
{
    switch (value) {
    case SensitivityPreset::gentle:
        return "gentle";
    case SensitivityPreset::balanced:
        return "balanced";
    case SensitivityPreset::strict:
        return "strict";
    case SensitivityPreset::custom:
        return "custom";
    }
    return {};
}

template<>
std::optional<SensitivityPreset> fromRaw<SensitivityPreset>(std::string_view raw)
{
    for (SensitivityPreset value : allSensitivityPresets) {
        if (rawValue(value) == raw)
            return value;
    }
    // Unknown text gives no value rather than a default, so the caller chooses the fallback.
    return std::nullopt;
}

template<>
std::span<const SensitivityPreset> allCases<SensitivityPreset>()
{
    return allSensitivityPresets;
}

std::string title(SensitivityPreset preset)
{
    // The raw value is part of the key, as in "sensitivity.gentle", so changing it also changes
    // the string looked up.
    return platform::Bundle::main().localizedString("sensitivity." + std::string(rawValue(preset)));
}

} // namespace nulva
