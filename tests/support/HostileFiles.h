#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace nulva::test {

// What anyone can put where a program expects a file of its own, and what the one reader
// (platform::readRegularFile) makes of it. Every reader of the program's files runs this table.
struct HostileFile {
    enum class Read {
        // Not a regular file: refused before anything is read.
        notRegular,
        // Larger than the reader's bound: refused before anything is read.
        tooLarge,
        // Reads as no file at all.
        notFound,
        // Another open failure.
        failed,
        // Read whole; what reads it as JSON must refuse it.
        tooDeepJson,
    };
    const char* name;
    Read read;
    // Puts the file at path (whose folder exists); bound is the reader's limit.
    std::function<void(const std::filesystem::path& path, std::size_t bound)> make;
};

// A FIFO nobody writes, a link to /dev/zero, a folder, a socket, a file one byte over the
// bound, a dangling link, a link to itself, JSON nested 20,000 deep (40 KB).
const std::vector<HostileFile>& hostileFiles();

// The table's row name for test output.
std::string describe(const HostileFile& file);

} // namespace nulva::test
