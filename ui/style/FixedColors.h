#pragma once

#include <cstdint>

namespace nulva {

// An sRGB colour as bytes, with its opacity.
struct Srgb8 {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    float alpha = 1.0f;

    bool operator==(const Srgb8&) const = default;
};

// The theme's colours that are the same in both appearances, for the code that draws without
// Qt (the status item's renderer) as well as for the theme itself: one copy of each value.
namespace fixedColors {

// The brand gradient, top left to bottom right, and the ink drawn on it.
inline constexpr Srgb8 brandGradientStart{0xB8, 0xF0, 0x3E};
inline constexpr Srgb8 brandGradientEnd{0x2F, 0xD3, 0x9A};
inline constexpr Srgb8 onBrandGradient{0x0B, 0x3B, 0x2C};

// The status item's tints.
inline constexpr Srgb8 statusUprightTint{0x1B, 0xB2, 0x7A};
inline constexpr Srgb8 statusDriftingTint{0xE2, 0x9A, 0x12};
inline constexpr Srgb8 statusSlouchingTint{0xE5, 0x48, 0x2F};

// The status item's head: the progress ring's track, the rim of a faded head, the face's mint.
inline constexpr Srgb8 statusRingTrack{0x0B, 0x3B, 0x2C, 0.18f};
inline constexpr Srgb8 statusGreyRim{0x9A, 0xA2, 0xA6, 0.7f};
inline constexpr Srgb8 statusMint{0xDD, 0xF5, 0xE8};
// The status item's value chip: its ink over a faded ring, and the badge's stroke.
inline constexpr Srgb8 statusChipDarkInk{0x1F, 0x2A, 0x26};
inline constexpr Srgb8 statusBadgeStroke{0xFF, 0xFF, 0xFF, 0.9f};

} // namespace fixedColors

} // namespace nulva
