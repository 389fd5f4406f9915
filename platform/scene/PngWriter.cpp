/*
 * Turns an image into PNG bytes in memory and can store them on disk. Pixels are read row by row,
 * changed from premultiplied to straight alpha and packed as one zlib stream, which then goes
 * between a header and an end chunk behind the eight-byte signature. Writing to a path turns down
 * an empty image before any encoding and leaves the file itself to the atomic writer.
 */
#include "platform/scene/PngWriter.h"

#include <cstdint>
#include <vector>

#include <zlib.h>

namespace platform {

namespace {

// Most significant byte first, the order PNG uses for its integers: 258 is written as 0, 0, 1, 2.
void putU32(std::string& out, std::uint32_t value)
{
    out.push_back(char(value >> 24));
    out.push_back(char(value >> 16));
    out.push_back(char(value >> 8));
    out.push_back(char(value));
}

// The length counts the body alone while the CRC covers type and body, which is why start is taken
// after the length is out.
void putChunk(std::string& out, const char* type, const std::string& body)
{
    putU32(out, std::uint32_t(body.size()));
    const std::size_t start = out.size();
    out.append(type, 4);
    out.append(body);
    const auto crc = ::crc32(0, reinterpret_cast<const Bytef*>(out.data() + start), uInt(out.size() - start));
    putU32(out, std::uint32_t(crc));
}

} // namespace

std::string encodePng(const Image& image)
{
    const int width = image.width();
    const int height = image.height();
    // Each row: filter byte 0, then straight-alpha RGBA.
    std::vector<std::uint8_t> raw;
    raw.reserve(std::size_t(height) * (std::size_t(width) * 4 + 1));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < width; ++x) {
            const auto p = image.pixel(x, y);
            const int a = p[3];
            // Undoes the premultiplication, rounded to nearest: 64 at alpha 128 gives (64·255 +
            // 64) / 128 = 128. Alpha 0 would divide by zero and is written as black; min holds a
            // colour that exceeds its alpha.
            for (int c = 0; c < 3; ++c)
                raw.push_back(a == 0 ? 0 : std::uint8_t(std::min(255, (p[std::size_t(c)] * 255 + a / 2) / a)));
            raw.push_back(p[3]);
        }
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::string packed(packedSize, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, raw.data(), uLong(raw.size()), 9);
    packed.resize(packedSize);

    std::string out("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    putU32(header, std::uint32_t(width));
    putU32(header, std::uint32_t(height));
    // The length is given because the string holds zero bytes, at which a plain literal would end.
    header += std::string("\x08\x06\x00\x00\x00", 5); // 8 bits, RGBA, deflate, no filter set, no interlace
    putChunk(out, "IHDR", header);
    putChunk(out, "IDAT", packed);
    putChunk(out, "IEND", {});
    return out;
}

FileResult writePng(const Image& image, const std::filesystem::path& path)
{
    if (image.isEmpty())
        return {false, "empty image"};
    return writeFileAtomically(path, encodePng(image));
}

} // namespace platform
