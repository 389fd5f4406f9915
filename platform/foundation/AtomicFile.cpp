#include "platform/foundation/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <random>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::string errnoText(int error)
{
    return std::error_code(error, std::generic_category()).message();
}

FileResult failure(int error)
{
    return FileResult{false, errnoText(error)};
}

int writeAll(int fd, std::string_view bytes)
{
    const char* cursor = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, cursor, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        cursor += written;
        left -= static_cast<std::size_t>(written);
    }
    return 0;
}

void syncDirectory(const std::filesystem::path& dir)
{
    // Makes the rename itself durable; the new content is already visible, so a
    // failure here is not reported as a failed write.
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

// Unique among threads of this process and, through the pid and a random part, among processes.
std::string atomicTemporaryName(const std::filesystem::path& target)
{
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937 random{std::random_device{}()};
    // Shortened so that a long file name still leaves room for the suffix.
    return "." + target.filename().string().substr(0, 180) + ".tmp-" + std::to_string(::getpid()) + "-"
        + std::to_string(counter.fetch_add(1)) + "-" + std::to_string(random() % 1000000);
}

FileResult writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                               const AtomicWriteOptions& options)
{
    if (path.filename().empty())
        return failure(EISDIR);

    std::filesystem::path dir = path.parent_path();
    if (dir.empty())
        dir = ".";

    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error)
        return FileResult{false, error.message()};

    const std::filesystem::path& tempDir = options.temporaryFolder.empty() ? dir : options.temporaryFolder;
    const mode_t mode = options.mode ? mode_t(*options.mode) : 0666;
    std::filesystem::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = tempDir / atomicTemporaryName(path);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST)
            return failure(errno);
    }
    if (fd < 0)
        return failure(EEXIST);

    // Exact, whatever the umask took away.
    int failed = options.mode && ::fchmod(fd, mode) != 0 ? errno : 0;
    if (!failed)
        failed = writeAll(fd, bytes);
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

    syncDirectory(dir);
    return FileResult{};
}

ReadResult readFile(const std::filesystem::path& path, const ReadOptions& options)
{
    ReadResult result;
    const int flags = O_RDONLY | O_CLOEXEC | (options.regularFileOnly ? O_NONBLOCK : 0);
    int fd;
    do {
        fd = ::open(path.c_str(), flags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        result.notFound = errno == ENOENT;
        result.error = errnoText(errno);
        return result;
    }
    const auto refuse = [&](std::string why) {
        ::close(fd);
        result.error = std::move(why);
        return result;
    };
    if (options.regularFileOnly) {
        struct stat status {};
        if (::fstat(fd, &status) != 0)
            return refuse(errnoText(errno));
        if (!S_ISREG(status.st_mode))
            return refuse("not a regular file");
    }

    char buffer[65536];
    while (true) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            result.bytes.clear();
            return refuse(errnoText(errno));
        }
        if (count == 0)
            break;
        if (options.maxBytes && result.bytes.size() + static_cast<std::size_t>(count) > *options.maxBytes) {
            result.bytes.clear();
            return refuse("larger than " + std::to_string(*options.maxBytes) + " bytes");
        }
        result.bytes.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(fd);
    result.ok = true;
    return result;
}

} // namespace platform
