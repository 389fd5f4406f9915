#pragma once

#include <cstdint>

#include <QColor>

namespace nulva {

// One colour for each appearance, given as 24-bit sRGB values (red in bits 16 to 23); it
// resolves when drawn, so nothing has to watch the appearance to pick a colour.
class DynamicColor {
public:
    constexpr DynamicColor(std::uint32_t light, std::uint32_t dark)
        : m_light(light & 0xFFFFFF)
        , m_dark(dark & 0xFFFFFF)
    {
    }

    std::uint32_t light() const { return m_light; }
    std::uint32_t dark() const { return m_dark; }

    // Opaque sRGB: the dark value when dark, else the light one.
    QColor resolve(bool dark) const;
    // For the program's current appearance.
    QColor resolve() const;

    bool operator==(const DynamicColor&) const = default;

private:
    std::uint32_t m_light;
    std::uint32_t m_dark;
};

// An opaque sRGB colour from a 24-bit value.
QColor colorFromHex(std::uint32_t rgb);

} // namespace nulva
