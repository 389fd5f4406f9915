#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include <glm/vec3.hpp>

namespace platform {

// A colour as the theme and the models write them: sRGB components and alpha in 0...1 (not
// premultiplied).
struct Color {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 1;

    static Color fromSrgb8(int red, int green, int blue, float alpha = 1);
    static Color fromLinear(glm::vec3 linear, float alpha = 1);
    static Color white() { return {1, 1, 1, 1}; }
    static Color clear() { return {0, 0, 0, 0}; }

    glm::vec3 linear() const;
    // This colour moved fraction of the way towards target, component by component on sRGB values.
    Color blended(const Color& target, float fraction) const;

    bool operator==(const Color&) const = default;
};

float srgbToLinear(float value);
float linearToSrgb(float value);

// Table-driven conversions of the hot paths: decoding is exact for every 8-bit value, and
// encoding the result of a decode gives the same 8-bit value back.
float srgb8ToLinear(std::uint8_t value);
std::uint8_t linearToSrgb8(float value);

// The tables behind them, for loops that convert many values: fetch once, convert inline.
struct SrgbTables {
    static constexpr int encodeSteps = 65535;
    std::array<float, 256> decode{};
    std::array<std::uint8_t, encodeSteps + 1> encode{};
};
const SrgbTables& srgbTables();

inline float srgb8ToLinear(const SrgbTables& tables, std::uint8_t value)
{
    return tables.decode[value];
}

inline std::uint8_t linearToSrgb8(const SrgbTables& tables, float value)
{
    // NaN goes to 0.
    const float clamped = value > 0 ? (value < 1 ? value : 1) : 0;
    return tables.encode[std::size_t(clamped * float(SrgbTables::encodeSteps) + 0.5f)];
}

} // namespace platform
