#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct FileResult {
    bool ok = true;
    std::string error; // errno text when not ok
    explicit operator bool() const { return ok; }
};

struct AtomicWriteOptions {
    // Where the temporary file is made; empty means the target's own folder. It must exist
    // and be on the target's file system. A folder of its own keeps the temporary out of
    // sight of those who list the target's folder (a queue).
    std::filesystem::path temporaryFolder = {};
    // Exact permission bits of the new file, whatever the umask; unset gives 0666 less the umask.
    std::optional<unsigned> mode = std::nullopt;
};

// Writes bytes to path through a temporary file, fsync and rename: readers see the old or
// the new content, never a part. Creates missing parent folders of path.
FileResult writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                               const AtomicWriteOptions& options = {});

// The name of the temporary file a write to target goes through:
// ".<target's file name, at most 180 bytes>.tmp-<pid>-<sequence>-<random>", the pid being
// this process's. One left behind by a pid that no longer runs is from a write that never
// finished, and only then is it safe to remove.
std::string atomicTemporaryName(const std::filesystem::path& target);

// Reads a whole file. notFound tells "no such file" apart from other failures.
struct ReadResult {
    bool ok = false;
    bool notFound = false;
    std::string error;
    std::string bytes;
};

// For files that anyone may have put in place of the expected one.
struct ReadOptions {
    // Opens without blocking and refuses anything but a regular file (a FIFO, a device, a
    // folder), following links.
    bool regularFileOnly = false;
    // Refuses a file longer than this many bytes, also one that grows while it is read.
    std::optional<std::size_t> maxBytes = std::nullopt;
};
ReadResult readFile(const std::filesystem::path& path, const ReadOptions& options = {});

} // namespace platform
