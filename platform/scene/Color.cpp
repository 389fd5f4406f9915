/*
 * Converts colours between sRGB and linear light, either by formula or through tables built from
 * the decoding formula on first use. Color itself holds sRGB components, so linear values are
 * converted on the way in and out.
 */
#include "platform/scene/Color.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace platform {

namespace {

constexpr int encodeSteps = SrgbTables::encodeSteps;

SrgbTables makeTables()
{
    SrgbTables tables;
    for (int i = 0; i < 256; ++i)
        tables.decode[std::size_t(i)] = srgbToLinear(float(i) / 255.0f);
    // Each slot takes the code whose decoded value is nearest, so decode-then-encode is exact.
    int code = 0;
    for (int i = 0; i <= encodeSteps; ++i) {
        const float value = float(i) / float(encodeSteps);
        // The border between two codes is the midpoint of their decoded values. Code 1 decodes to
        // about 0.0003035, so slots 0 to 9 get code 0 and slot 10 is the first with code 1.
        // Decoded values rise with the code, so code never has to step back.
        while (code < 255 && value > 0.5f * (tables.decode[std::size_t(code)] + tables.decode[std::size_t(code + 1)]))
            ++code;
        tables.encode[std::size_t(i)] = std::uint8_t(code);
    }
    return tables;
}

float clamp01(float value)
{
    // NaN goes to 0.
    return value > 0 ? (value < 1 ? value : 1) : 0;
}

} // namespace

float srgbToLinear(float value)
{
    value = clamp01(value);
    return value <= 0.04045f ? value / 12.92f : std::pow((value + 0.055f) / 1.055f, 2.4f);
}

float linearToSrgb(float value)
{
    value = clamp01(value);
    return value <= 0.0031308f ? value * 12.92f : 1.055f * std::pow(value, 1.0f / 2.4f) - 0.055f;
}

const SrgbTables& srgbTables()
{
    // Built on the first call; threads that arrive meanwhile wait until it is complete.
    static const SrgbTables instance = makeTables();
    return instance;
}

float srgb8ToLinear(std::uint8_t value)
{
    return srgb8ToLinear(srgbTables(), value);
}

std::uint8_t linearToSrgb8(float value)
{
    return linearToSrgb8(srgbTables(), value);
}

Color Color::fromSrgb8(int red, int green, int blue, float alpha)
{
    return {float(red) / 255.0f, float(green) / 255.0f, float(blue) / 255.0f, alpha};
}

Color Color::fromLinear(glm::vec3 linear, float alpha)
{
    return {linearToSrgb(linear.r), linearToSrgb(linear.g), linearToSrgb(linear.b), alpha};
}

glm::vec3 Color::linear() const
{
    return {srgbToLinear(r), srgbToLinear(g), srgbToLinear(b)};
}

Color Color::blended(const Color& target, float fraction) const
{
    return {r + (target.r - r) * fraction, g + (target.g - g) * fraction, b + (target.b - b) * fraction,
            a + (target.a - a) * fraction};
}

} // namespace platform
