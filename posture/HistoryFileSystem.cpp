/*
 * Carries out the history's file operations with std::filesystem and the platform's file helpers.
 * The std::filesystem calls that can fail take an error_code, so a failure comes back as a
 * FileResult or nullopt and not as a filesystem_error.
 */
#include "posture/HistoryFileSystem.h"

#include <system_error>

namespace nulva {

namespace {

platform::FileResult resultOf(const std::error_code& error)
{
    if (error)
        return platform::FileResult{false, error.message()};
    return platform::FileResult{};
}

} // namespace

platform::FileResult HistoryFileSystem::createDirectories(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return resultOf(error);
}

std::optional<std::vector<std::string>> HistoryFileSystem::list(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    // Tested before the general error, since a missing folder counts as empty and not as
    // unreadable.
    if (error == std::errc::no_such_file_or_directory)
        return std::vector<std::string>{};
    if (error)
        return std::nullopt;
    std::vector<std::string> names;
    const std::filesystem::directory_iterator end;
    while (it != end) {
        names.push_back(it->path().filename().string());
        // Plain ++ would throw on an error. A failure midway drops the names gathered so far, so
        // that no caller takes part of a folder for the whole.
        it.increment(error);
        if (error)
            return std::nullopt;
    }
    return names;
}

platform::ReadResult HistoryFileSystem::read(const std::filesystem::path& file, std::size_t limit)
{
    return platform::readRegularFile(file, limit);
}

platform::FileResult HistoryFileSystem::write(const std::filesystem::path& file, std::string_view bytes)
{
    return platform::writeFileAtomically(file, bytes);
}

platform::FileResult HistoryFileSystem::move(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::error_code error;
    // A rename does not copy, so both paths have to be on the same file system.
    std::filesystem::rename(from, to, error);
    return resultOf(error);
}

platform::FileResult HistoryFileSystem::remove(const std::filesystem::path& entry)
{
    std::error_code error;
    std::filesystem::remove_all(entry, error);
    return resultOf(error);
}

std::optional<std::filesystem::file_time_type> HistoryFileSystem::modified(const std::filesystem::path& entry)
{
    std::error_code error;
    const auto time = std::filesystem::last_write_time(entry, error);
    if (error)
        return std::nullopt;
    return time;
}

} // namespace nulva
