/*
 * Implements the file port on the real file system, passing reads and atomic writes to the
 * platform layer and the rest to std::filesystem. Failures come back as results, through the
 * error_code overloads, so callers need no handlers for file system errors.
 */
#include "services/FileOps.h"

#include <system_error>

namespace ravozozerir {

FileOps& FileOps::system()
{
    // Allocated and never freed, so that work still running during static destruction can use it.
    static FileOps* ops = new SystemFileOps;
    return *ops;
}

platform::ReadResult SystemFileOps::read(const std::filesystem::path& path, std::size_t limit)
{
    return platform::readRegularFile(path, limit);
}

platform::FileResult SystemFileOps::writeAtomically(const std::filesystem::path& path, std::string_view bytes,
                                                    const platform::AtomicWriteOptions& options)
{
    return platform::writeFileAtomically(path, bytes, options);
}

bool SystemFileOps::createDirectories(const std::filesystem::path& dir)
{
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    // create_directories returns false for a folder that already exists, so the outcome is judged
    // by the error and by what is there now.
    return !error && std::filesystem::is_directory(dir, error);
}

std::optional<std::vector<std::filesystem::path>> SystemFileOps::list(const std::filesystem::path& dir)
{
    std::error_code error;
    std::filesystem::directory_iterator it(dir, error);
    if (error)
        return std::nullopt;
    std::vector<std::filesystem::path> entries;
    for (const std::filesystem::directory_iterator end; it != end; it.increment(error)) {
        if (error)
            return std::nullopt;
        entries.push_back(it->path());
    }
    return entries;
}

bool SystemFileOps::remove(const std::filesystem::path& path)
{
    std::error_code error;
    // False also when there was nothing to remove.
    return std::filesystem::remove(path, error) && !error;
}

} // namespace ravozozerir
