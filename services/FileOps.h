#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/AtomicFile.h"

namespace ravozozerir {

// The file operations of the library's caches and queues, behind one port so that tests
// can make them fail (a full disk, an I/O error on rename, a file where a folder should be).
class FileOps {
public:
    virtual ~FileOps() = default;

    // A regular file of at most limit bytes (platform::readRegularFile).
    virtual platform::ReadResult read(const std::filesystem::path& path, std::size_t limit) = 0;
    // Atomic: a temporary file (in options.temporaryFolder when given, on the same file
    // system), fsync, rename onto path.
    virtual platform::FileResult writeAtomically(const std::filesystem::path& path, std::string_view bytes,
                                                 const platform::AtomicWriteOptions& options) = 0;
    virtual bool createDirectories(const std::filesystem::path& dir) = 0;
    // The entries of dir in the platform's order; nullopt when it cannot be listed.
    virtual std::optional<std::vector<std::filesystem::path>> list(const std::filesystem::path& dir) = 0;
    virtual bool remove(const std::filesystem::path& path) = 0;

    // The real file system. Never destroyed.
    static FileOps& system();
};

// The real file system.
class SystemFileOps final : public FileOps {
public:
    platform::ReadResult read(const std::filesystem::path& path, std::size_t limit) override;
    platform::FileResult writeAtomically(const std::filesystem::path& path, std::string_view bytes,
                                         const platform::AtomicWriteOptions& options) override;
    bool createDirectories(const std::filesystem::path& dir) override;
    std::optional<std::vector<std::filesystem::path>> list(const std::filesystem::path& dir) override;
    bool remove(const std::filesystem::path& path) override;
};

} // namespace ravozozerir
