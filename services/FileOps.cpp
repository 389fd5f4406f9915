#include "services/FileOps.h"

#include <atomic>
#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace ravozozerir {

namespace {

platform::FileResult failure(int error)
{
    return platform::FileResult{false, std::error_code(error, std::generic_category()).message()};
}

int writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes.remove_prefix(std::size_t(written));
    }
    return 0;
}

} // namespace

FileOps& FileOps::system()
{
    static FileOps* ops = new SystemFileOps;
    return *ops;
}

platform::ReadResult SystemFileOps::read(const std::filesystem::path& path)
{
    return platform::readFile(path);
}

platform::FileResult SystemFileOps::writeAtomically(const std::filesystem::path& path, std::string_view bytes,
                                                    const std::filesystem::path& tempDir)
{
    if (tempDir == path.parent_path())
        return platform::writeFileAtomically(path, bytes);

    static std::atomic<unsigned> counter{0};
    std::string name = ".";
    name += path.filename().string();
    name += ".tmp-";
    name += std::to_string(::getpid());
    name += '-';
    name += std::to_string(counter++);
    const std::filesystem::path temp = tempDir / name;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return failure(errno);
    int failed = writeAll(fd, bytes);
    if (!failed && ::fsync(fd) != 0)
        failed = errno;
    if (::close(fd) != 0 && !failed)
        failed = errno;
    if (!failed && ::rename(temp.c_str(), path.c_str()) != 0)
        failed = errno;
    if (failed) {
        ::unlink(temp.c_str());
        return failure(failed);
    }
    return {};
}

bool SystemFileOps::createDirectories(const std::filesystem::path& dir)
{
    std::error_code error;
    std::filesystem::create_directories(dir, error);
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
    return std::filesystem::remove(path, error) && !error;
}

} // namespace ravozozerir
