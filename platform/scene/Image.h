#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace platform {

// A picture in memory: RGBA, 8 bits per component, sRGB, premultiplied alpha, rows top to
// bottom without padding. What the scene renderer draws and the views show.
class Image {
public:
    Image() = default;
    Image(int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }
    bool isEmpty() const { return m_width <= 0 || m_height <= 0; }

    // Keeps the buffer when the size is unchanged; the content is then undefined.
    void resize(int width, int height);
    void fill(std::array<std::uint8_t, 4> rgba);

    std::array<std::uint8_t, 4> pixel(int x, int y) const;
    void setPixel(int x, int y, std::array<std::uint8_t, 4> rgba);

    std::uint8_t* data() { return m_bytes.data(); }
    const std::uint8_t* data() const { return m_bytes.data(); }
    std::size_t byteCount() const { return m_bytes.size(); }
    int bytesPerLine() const { return m_width * 4; }

    bool operator==(const Image&) const = default;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint8_t> m_bytes;
};

} // namespace platform
