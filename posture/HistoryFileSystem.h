#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/AtomicFile.h"

namespace nulva {

// The file operations of the day history, in one place so that tests can make any of them
// fail. The default implementation works on the real file system.
class HistoryFileSystem {
public:
    virtual ~HistoryFileSystem() = default;

    // Creates folder and its parents; an existing folder is no error.
    virtual platform::FileResult createDirectories(const std::filesystem::path& folder);
    // The names of the folder's entries: none for a missing folder, nullopt when it exists
    // but cannot be listed.
    virtual std::optional<std::vector<std::string>> list(const std::filesystem::path& folder);
    // A regular file of at most limit bytes (platform::readRegularFile).
    virtual platform::ReadResult read(const std::filesystem::path& file, std::size_t limit);
    // Atomic replacement.
    virtual platform::FileResult write(const std::filesystem::path& file, std::string_view bytes);
    // Replaces an existing target.
    virtual platform::FileResult move(const std::filesystem::path& from, const std::filesystem::path& to);
    // Removes a file, or a folder with everything in it; a missing entry is no error.
    virtual platform::FileResult remove(const std::filesystem::path& entry);
    // When the entry's content was last written; nullopt when that cannot be told.
    virtual std::optional<std::filesystem::file_time_type> modified(const std::filesystem::path& entry);
};

} // namespace nulva
