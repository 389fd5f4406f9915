/*
 * Converts veil speeds to raw text and back, and derives the numbers and the title key that belong
 * to each speed.
 */
#include "posture/VeilSpeed.h"

#include <array>
#include <cmath>

namespace nulva {

namespace {

constexpr std::array allVeilSpeeds{
    VeilSpeed::gentle,
    VeilSpeed::normal,
    VeilSpeed::firm,
};

// Indexed by the case's position, like allVeilSpeeds.
constexpr std::array rateFactors{0.6, 1.0, 1.6};
// Each step is 0.05 times the rate factor at the same position: 0.03, 0.05 and 0.08. Change both
// tables together to keep that ratio.
constexpr std::array riseSteps{0.03, 0.05, 0.05 * 1.6};

} // namespace

std::string_view rawValue(VeilSpeed value)
{
    switch (value) {
    case VeilSpeed::gentle:
        return "gentle";
    case VeilSpeed::normal:
        return "normal";
    case VeilSpeed::firm:
        return "firm";
    }
    return {};
}

template<>
std::optional<VeilSpeed> fromRaw<VeilSpeed>(std::string_view raw)
{
    for (VeilSpeed value : allVeilSpeeds) {
        if (rawValue(value) == raw)
            return value;
    }
    return std::nullopt;
}

template<>
std::span<const VeilSpeed> allCases<VeilSpeed>()
{
    return allVeilSpeeds;
}

double rateFactor(VeilSpeed speed)
{
    // The index is unchecked, so the tables need an entry for every case, in enum order.
    return rateFactors[static_cast<std::size_t>(speed)];
}

double riseStep(VeilSpeed speed)
{
    return riseSteps[static_cast<std::size_t>(speed)];
}

// Gives 33 for gentle (20 / 0.6 = 33.3), 20 for normal and 13 for firm.
std::int64_t nominalSeconds(VeilSpeed speed)
{
    // std::round takes halves away from zero; round-to-even would make 12.5 into 12.
    return static_cast<std::int64_t>(std::round(20.0 / rateFactor(speed)));
}

std::string titleKey(VeilSpeed speed)
{
    return "veil.speed." + std::string(rawValue(speed));
}

} // namespace nulva
