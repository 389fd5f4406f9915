/*
 * Keeps pixels as four consecutive bytes in one row-by-row buffer, whose length stays width ×
 * height × 4 through resize, so pixel access only has to compute an offset.
 */
#include "platform/scene/Image.h"

#include <cassert>

namespace platform {

Image::Image(int width, int height)
{
    resize(width, height);
    m_bytes.assign(m_bytes.size(), 0);
}

void Image::resize(int width, int height)
{
    // One non-positive side empties both, so size and buffer still agree.
    if (width <= 0 || height <= 0) {
        m_width = 0;
        m_height = 0;
        m_bytes.clear();
        return;
    }
    m_width = width;
    m_height = height;
    // Widened before multiplying: 30000 × 30000 × 4 is 3,600,000,000, too large for a 32-bit int.
    m_bytes.resize(std::size_t(width) * std::size_t(height) * 4);
}

void Image::fill(std::array<std::uint8_t, 4> rgba)
{
    for (std::size_t i = 0; i < m_bytes.size(); i += 4) {
        m_bytes[i] = rgba[0];
        m_bytes[i + 1] = rgba[1];
        m_bytes[i + 2] = rgba[2];
        m_bytes[i + 3] = rgba[3];
    }
}

std::array<std::uint8_t, 4> Image::pixel(int x, int y) const
{
    assert(x >= 0 && y >= 0 && x < m_width && y < m_height);
    // With width 10, pixel (3, 2) starts at byte (2 × 10 + 3) × 4 = 92.
    const std::size_t at = (std::size_t(y) * std::size_t(m_width) + std::size_t(x)) * 4;
    return {m_bytes[at], m_bytes[at + 1], m_bytes[at + 2], m_bytes[at + 3]};
}

void Image::setPixel(int x, int y, std::array<std::uint8_t, 4> rgba)
{
    assert(x >= 0 && y >= 0 && x < m_width && y < m_height);
    const std::size_t at = (std::size_t(y) * std::size_t(m_width) + std::size_t(x)) * 4;
    m_bytes[at] = rgba[0];
    m_bytes[at + 1] = rgba[1];
    m_bytes[at + 2] = rgba[2];
    m_bytes[at + 3] = rgba[3];
}

} // namespace platform
