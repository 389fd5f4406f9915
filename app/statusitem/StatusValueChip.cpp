/*
 * Builds the text beside the tray head from the chosen setting: the live drop, or the share of
 * today's tracked time not spent slouching. No chip comes back when the setting is off or the data
 * cannot carry a value.
 */
#include "app/statusitem/StatusValueChip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "ui/style/FixedColors.h"
#include "ui/style/Formatting.h"

namespace nulva {

platform::Color StatusValueChip::darkInk()
{
    const Srgb8& ink = fixedColors::statusChipDarkInk;
    return platform::Color::fromSrgb8(ink.red, ink.green, ink.blue, ink.alpha);
}

std::optional<StatusValueChip> statusValueChip(StatusItemText text, PostureState state, std::optional<double> drop,
                                               const StatusHeadLook& look, const DayLog& today)
{
    switch (text) {
    case StatusItemText::none:
        return std::nullopt;
    case StatusItemText::angle: {
        // The drop is tested for presence before it is read, and NaN must go here because clamp
        // would pass it on to the integer conversion.
        if (!isTracking(state) || !drop || !std::isfinite(*drop))
            return std::nullopt;
        // Clamped so that the integer conversion stays defined; no real drop comes near.
        const double degrees = std::round(std::clamp(*drop, 0.0, 1e9));
        return StatusValueChip{std::to_string(static_cast<std::int64_t>(degrees)) + "°", "88°",
                               look.faded ? StatusValueChip::darkInk() : look.rim};
    }
    case StatusItemText::score: {
        const MinuteBucket totals = today.totals();
        // Saturated counts stay far below the range of a double's exact integers' concern.
        const double good = double(totals.upright) + double(totals.drifting);
        // Drifting counts as good: 45 upright, 15 drifting and 20 slouching give 60 of 80, a share
        // of 0.75.
        const double total = good + double(totals.slouching);
        // Also keeps the division below away from a zero total.
        if (!(total >= 60))
            return std::nullopt;
        return StatusValueChip{formatPercent(good / total), "100%", StatusValueChip::darkInk()};
    }
    }
    return std::nullopt;
}

} // namespace nulva
