/*
 * Replaces files as a whole, reads regular files up to a limit and clears away temporaries left by
 * processes that have ended. A write goes to a uniquely named temporary, is flushed, and is then
 * renamed over the target, so readers see either the old or the new content. The temporary's name
 * carries the target's name and the writer's pid; parseAtomicTemporaryName takes it apart again
 * for removeStaleTemporaries, so the name's writer and parser must change together. Errors travel
 * as errno values inside and become text in the results.
 */
#include "platform/foundation/AtomicFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <random>
#include <system_error>

#include <fcntl.h>
#include <signal.h>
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

// Returns 0 or the errno of the failed write, which lets the caller keep the first error through
// its later cleanup calls.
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

// Reads what fd holds into result, refusing it when it proves longer than limit: the size
// the file told may be 0 (the kernel's files) or grow while it is read.
void readBounded(int fd, std::size_t limit, std::size_t toldSize, ReadResult& result)
{
    // The told size is just a hint for the reservation, capped so that a large value can't reserve
    // more than the limit.
    result.bytes.reserve(std::min(toldSize, limit));
    char buffer[65536];
    while (true) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            result.errorNumber = errno;
            result.error = errnoText(errno);
            // Drops the partial content, so a failed read never hands out the start of a file.
            result.bytes = std::string();
            return;
        }
        if (count == 0)
            break;
        // The stored size never exceeds limit, so the subtraction can't wrap. Content of exactly
        // limit bytes passes; one more byte is refused before it is appended.
        if (static_cast<std::size_t>(count) > limit - result.bytes.size()) {
            result.tooLarge = true;
            result.error = "larger than " + std::to_string(limit) + " bytes";
            result.bytes = std::string();
            return;
        }
        result.bytes.append(buffer, static_cast<std::size_t>(count));
    }
    result.ok = true;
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
    // The counter is shared by all threads, while each thread has its own generator and so needs
    // no lock for it. For target a.json a name looks like .a.json.tmp-42-0-7.
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937 random{std::random_device{}()};
    // Shortened so that a long file name still leaves room for the suffix.
    return "." + target.filename().string().substr(0, 180) + ".tmp-" + std::to_string(::getpid()) + "-"
        + std::to_string(counter.fetch_add(1)) + "-" + std::to_string(random() % 1000000);
}

namespace {

// A run of decimal digits that fits in an unsigned long long, as the name writer makes them.
bool isNumber(std::string_view text)
{
    // 19 digits always fit in 64 unsigned bits; whether the pid fits an int is checked by the
    // parser.
    if (text.empty() || text.size() > 19)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Signal 0 delivers nothing and only checks that the process exists. Any error other than ESRCH
// counts as running, which errs towards keeping the file.
bool runs(int pid)
{
    // EPERM: it runs, as another user.
    return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH;
}

} // namespace

// Reverses the name writer: in .a.json.tmp-42-0-7 the marker is at 7, so the target is the 6
// characters from 1, a.json, and the pid is 42. For a long file name the target is the part
// shortened to 180 bytes.
std::optional<AtomicTemporaryNameParts> parseAtomicTemporaryName(std::string_view name)
{
    constexpr std::string_view marker = ".tmp-";
    if (name.size() < 2 || name.front() != '.')
        return std::nullopt;
    // Searching from the end lets the target itself contain the marker text. A position below 2
    // would mean an empty target.
    const std::size_t at = name.rfind(marker);
    if (at == std::string_view::npos || at < 2)
        return std::nullopt;
    // "<pid>-<sequence>-<random>"
    std::string_view numbers = name.substr(at + marker.size());
    std::string_view fields[3];
    for (int i = 0; i < 3; ++i) {
        // The third field takes all that is left, so an extra dash lands in it and fails the digit
        // test.
        const std::size_t dash = i < 2 ? numbers.find('-') : numbers.size();
        if (dash == std::string_view::npos)
            return std::nullopt;
        fields[i] = numbers.substr(0, dash);
        if (!isNumber(fields[i]))
            return std::nullopt;
        numbers.remove_prefix(i < 2 ? dash + 1 : dash);
    }
    int pid = 0;
    const auto parsed = std::from_chars(fields[0].data(), fields[0].data() + fields[0].size(), pid);
    // Rejects numbers too large for an int. The pid must be positive because kill gives 0 and
    // negative values another meaning: they address process groups.
    if (parsed.ec != std::errc() || pid <= 0)
        return std::nullopt;
    return AtomicTemporaryNameParts{std::string(name.substr(1, at - 1)), pid};
}

std::vector<std::string> removeStaleTemporaries(const std::filesystem::path& folder,
                                                const std::function<bool(std::string_view target)>& owns)
{
    std::vector<std::string> removed;
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    const std::filesystem::directory_iterator end;
    for (; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        const auto parts = parseAtomicTemporaryName(name);
        // Files of this process are left alone, as another thread may be writing one. An empty
        // owns accepts every target; otherwise it gets the possibly shortened name, so it can't
        // rely on seeing a long one in full.
        if (!parts || parts->pid == int(::getpid()) || (owns && !owns(parts->target)) || runs(parts->pid))
            continue;
        std::error_code kind;
        // is_regular_file follows links, so a link to a regular file would pass it; the second
        // test excludes those.
        if (!it->is_regular_file(kind) || it->is_symlink(kind))
            continue;
        if (::unlink(it->path().c_str()) == 0)
            removed.push_back(name);
    }
    // Lists the names actually unlinked; a failed unlink or an iteration error is passed over
    // silently.
    return removed;
}

FileResult writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                               const AtomicWriteOptions& options)
{
    // A path that ends in a slash names no file to replace.
    if (path.filename().empty())
        return failure(EISDIR);

    std::filesystem::path dir = path.parent_path();
    // A bare file name has no parent, and an empty path could be neither opened nor synced as a
    // directory.
    if (dir.empty())
        dir = ".";

    if (options.createFolders) {
        std::error_code error;
        std::filesystem::create_directories(dir, error);
        if (error)
            return FileResult{false, error.message()};
    }

    // rename works only within one file system, so a separate temporary folder must share the
    // target's. Just the target's folder is created above; the temporary one is expected to exist.
    const std::filesystem::path& tempDir = options.temporaryFolder.empty() ? dir : options.temporaryFolder;
    const mode_t mode = options.mode ? mode_t(*options.mode) : 0666;
    std::filesystem::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = tempDir / atomicTemporaryName(path);
        // O_EXCL refuses a name that exists, so a file of another writer is never overwritten.
        // Only such a collision leads to a new name; other errors end the attempt at once.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST)
            return failure(errno);
    }
    if (fd < 0)
        return failure(EEXIST);

    // Exact, whatever the umask took away.
    int failed = options.mode && ::fchmod(fd, mode) != 0 ? errno : 0;
    // From here each step runs only if the ones before succeeded, and failed keeps the first
    // error. The fsync has to come before the rename, or a power loss could leave the new name on
    // incomplete content.
    if (!failed)
        failed = writeAll(fd, bytes);
    if (!failed && ::fsync(fd) != 0)
        failed = errno;
    // Closes in every case so the descriptor can't leak, but lets a close error count only when
    // nothing failed earlier.
    if (::close(fd) != 0 && !failed)
        failed = errno;
    if (!failed && ::rename(temp.c_str(), path.c_str()) != 0)
        failed = errno;
    // The target hasn't been replaced at this point, so removing the temporary restores the
    // earlier state, apart from any folders created.
    if (failed) {
        ::unlink(temp.c_str());
        return failure(failed);
    }

    // The folder synced is the target's, where the new name appears, even if the temporary was
    // made elsewhere.
    syncDirectory(dir);
    return FileResult{};
}

ReadResult readRegularFile(const std::filesystem::path& path, std::size_t limit)
{
    ReadResult result;
    int fd;
    do {
        // O_NONBLOCK keeps the open from waiting on a FIFO with no writer, and O_NOCTTY keeps a
        // terminal from becoming the controlling one. Both matter because the file type is known
        // only after opening.
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        result.errorNumber = errno;
        result.notFound = errno == ENOENT;
        result.error = errnoText(errno);
        return result;
    }
    struct stat status {};
    // Asks the open descriptor and not the path, so the answer is about the very file that will be
    // read.
    if (::fstat(fd, &status) != 0) {
        result.errorNumber = errno;
        result.error = errnoText(errno);
    } else if (!S_ISREG(status.st_mode)) {
        result.notRegular = true;
        result.error = "not a regular file";
    } else if (static_cast<std::uintmax_t>(status.st_size) > limit) {
        result.tooLarge = true;
        result.error = "larger than " + std::to_string(limit) + " bytes";
    } else {
        // The size test above is an early refusal; readBounded enforces the limit again on the
        // bytes it really gets.
        readBounded(fd, limit, static_cast<std::size_t>(status.st_size), result);
    }
    ::close(fd);
    return result;
}

} // namespace platform
