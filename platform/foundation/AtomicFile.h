#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

struct FileResult {
    bool ok = true;
    std::string error; // errno text when not ok
    explicit operator bool() const { return ok; }
};

// Writes bytes to path through a temporary file in the same folder, fsync and rename:
// readers see the old or the new content, never a part. Creates missing parent folders.
FileResult writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// Reads a whole file. notFound tells "no such file" apart from other failures.
struct ReadResult {
    bool ok = false;
    bool notFound = false;
    std::string error;
    std::string bytes;
};
ReadResult readFile(const std::filesystem::path& path);

} // namespace platform
