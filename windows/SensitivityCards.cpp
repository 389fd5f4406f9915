/*
 * Supplies the sensitivity cards with their presets, rule texts and identifiers, and their demo
 * heads with a pose. presetRuleText takes its numbers from presetRule. The pose depends on the
 * arguments alone, with no stored phase, which is what keeps separate demos in step.
 */
#include "windows/SensitivityCards.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Bundle.h"

namespace nulva {

std::vector<SensitivityPreset> pickerPresets(bool includesCustom)
{
    std::vector<SensitivityPreset> presets{SensitivityPreset::gentle, SensitivityPreset::balanced,
                                           SensitivityPreset::strict};
    if (includesCustom)
        presets.push_back(SensitivityPreset::custom);
    return presets;
}

std::optional<PresetRule> presetRule(SensitivityPreset preset)
{
    switch (preset) {
    case SensitivityPreset::gentle: return PresetRule{20, 30};
    case SensitivityPreset::balanced: return PresetRule{15, 15};
    case SensitivityPreset::strict: return PresetRule{10, 8};
    // Custom has no rule, which sends presetRuleText to its text without numbers.
    case SensitivityPreset::custom: break;
    }
    return std::nullopt;
}

std::string presetRuleText(SensitivityPreset preset)
{
    const platform::Bundle& bundle = platform::Bundle::main();
    if (const auto rule = presetRule(preset))
        return bundle.localizedFormat("sensitivity.detail %lld %lld",
                                      {std::int64_t(rule->threshold), std::int64_t(rule->hold)});
    return bundle.localizedString("sensitivity.custom.detail");
}

std::string presetIdentifier(SensitivityPreset preset)
{
    return "sensitivity." + std::string(rawValue(preset));
}

DemoPose sensitivityDemoPose(platform::Date now, double threshold, bool reduceMotion)
{
    if (reduceMotion)
        return {};
    const double ticks = std::floor(now.timeIntervalSinceReferenceDate() / demoInterval);
    // At 5.0 s, 5.0 / 1.6 floors to tick 3, which is odd, so the head drops. std::abs lets times
    // before the reference date alternate too, since std::fmod keeps the sign and -3 would give
    // -1.
    if (!std::isfinite(ticks) || std::fmod(std::abs(ticks), 2.0) != 1.0)
        return {};
    // A threshold of 20 gives pitch -20; one that isn't finite leaves the head level but still
    // tinted drifting.
    const double limit = std::isfinite(threshold) ? std::clamp(threshold, -25.0, 50.0) : 0.0;
    return {-limit, HeadTint::drifting};
}

} // namespace nulva
