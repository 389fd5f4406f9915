#pragma once

#include <optional>
#include <string>
#include <vector>

#include "exercises/HeadTint.h"
#include "platform/foundation/Date.h"
#include "posture/SensitivityPreset.h"

namespace nulva {

// The presets the picker offers: gentle, balanced, strict, and custom when included.
std::vector<SensitivityPreset> pickerPresets(bool includesCustom);

// A preset card's fixed rule: the threshold in degrees and the hold in seconds of the preset
// (none for custom, whose card names no numbers whatever the custom values are).
struct PresetRule {
    int threshold;
    int hold;
    bool operator==(const PresetRule&) const = default;
};
std::optional<PresetRule> presetRule(SensitivityPreset preset);
// The card's rule text, looked up.
std::string presetRuleText(SensitivityPreset preset);
// "sensitivity." + the raw value: the card's identifier, never localised.
std::string presetIdentifier(SensitivityPreset preset);

// The demo head at a moment: every 1.6 s of the wall clock (counted from 2001-01-01 UTC) it
// swaps between level and upright (even) and dropped by the threshold, clamped to 50 degrees,
// and drifting (odd). All demos on screen nod in step. Reduce Motion keeps it level.
struct DemoPose {
    double pitch = 0;
    HeadTint tint = HeadTint::upright;
    bool operator==(const DemoPose&) const = default;
};
inline constexpr double demoInterval = 1.6;
DemoPose sensitivityDemoPose(platform::Date now, double threshold, bool reduceMotion);

} // namespace nulva
