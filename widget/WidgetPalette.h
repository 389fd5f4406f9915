#pragma once

#include <cstdint>

namespace nulva {

enum class WidgetAppearance {
    light,
    dark,
};

// A colour of the widget as a light and a dark 24-bit sRGB value (0xRRGGBB), resolved when
// drawn, so that a change of the desktop's scheme only needs a repaint.
struct WidgetColor {
    std::uint32_t light = 0;
    std::uint32_t dark = 0;

    constexpr std::uint32_t resolve(WidgetAppearance appearance) const
    {
        return appearance == WidgetAppearance::dark ? dark : light;
    }
    constexpr bool operator==(const WidgetColor&) const = default;
};

// The widget's nine colours; it shares none with the application's theme.
struct WidgetPalette {
    static constexpr WidgetColor background{0xFFFFFF, 0x141516};
    // Ring track, untracked strip bars, load bar track.
    static constexpr WidgetColor track{0xE6E8E9, 0x2C2E31};
    static constexpr WidgetColor primaryText{0x151718, 0xECEEEF};
    static constexpr WidgetColor secondaryText{0x50565A, 0xA7ADB1};
    // Good score, upright bars, band 0, the message symbol.
    static constexpr WidgetColor green{0x1BB27A, 0x3DD597};
    // Band 1.
    static constexpr WidgetColor lime{0x7FA718, 0xB5DD52};
    // Middling score, drifting bars, band 2.
    static constexpr WidgetColor amber{0xC07F06, 0xF2B544};
    // Low score, slouching bars, band 3.
    static constexpr WidgetColor red{0xD4432F, 0xFF7A66};
    // The ring's arc without a score.
    static constexpr WidgetColor grey{0x9AA2A6, 0x5A5F64};
};

} // namespace nulva
