#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "platform/scene/Image.h"
#include "platform/scene/PngWriter.h"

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

// Where a test program leaves pictures for people to look at: "output" beside the program in
// the build folder, never the source tree.
inline std::filesystem::path outputFolder()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return (error ? std::filesystem::current_path() : program.parent_path()) / "output";
}

// Whether image has the pinned checksum. When it has not, the picture drawn is written to the
// output folder under name and both checksums, and the failure says where: a hash alone does not
// show what changed.
inline testing::AssertionResult hasChecksum(const platform::Image& image, std::uint64_t expected,
                                            const std::string& name)
{
    const std::uint64_t got = imageChecksum(image);
    if (got == expected)
        return testing::AssertionSuccess();
    char hashes[64];
    std::snprintf(hashes, sizeof hashes, "expected-%016llx.got-%016llx", static_cast<unsigned long long>(expected),
                  static_cast<unsigned long long>(got));
    const std::filesystem::path folder = outputFolder();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::filesystem::path file = folder / (name + "." + hashes + ".png");
    const platform::FileResult written = platform::writePng(image, file);
    return testing::AssertionFailure() << name << ": " << hashes << "; "
                                       << (written ? "drawn as " + file.string() : "not saved: " + written.error);
}

} // namespace nulva::test
