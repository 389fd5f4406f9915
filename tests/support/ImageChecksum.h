#pragma once

#include <cstdint>

#include "platform/scene/Image.h"

namespace nulva::test {

// FNV-1a over a picture's size and bytes: pins a rendered picture to the byte.
inline std::uint64_t imageChecksum(const platform::Image& image)
{
    std::uint64_t hash = 14695981039346656037ull;
    const auto mix = [&hash](std::uint8_t byte) {
        hash ^= byte;
        hash *= 1099511628211ull;
    };
    for (const int side : {image.width(), image.height()})
        for (int shift = 0; shift < 32; shift += 8)
            mix(std::uint8_t(side >> shift));
    for (std::size_t i = 0; i < image.byteCount(); ++i)
        mix(image.data()[i]);
    return hash;
}

} // namespace nulva::test
