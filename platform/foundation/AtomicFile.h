#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
    // Off where the user named the file: a mistyped folder is an error, not a new folder.
    bool createFolders = true;
};

// Writes bytes to path through a temporary file, fsync and rename: readers see the old or
// the new content, never a part. Creates missing parent folders of path (unless told not to).
FileResult writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                               const AtomicWriteOptions& options = {});

// The name of the temporary file a write to target goes through:
// ".<target's file name, at most 180 bytes>.tmp-<pid>-<sequence>-<random>", the pid being
// this process's. One left behind by a pid that no longer runs is from a write that never
// finished, and only then is it safe to remove.
std::string atomicTemporaryName(const std::filesystem::path& target);

// What a name of atomicTemporaryName's pattern tells: the (shortened) target's file name and
// the writer's pid. nullopt for any other name.
struct AtomicTemporaryNameParts {
    std::string target;
    int pid = 0;
};
std::optional<AtomicTemporaryNameParts> parseAtomicTemporaryName(std::string_view name);

// Removes the temporaries of writes that never finished from folder (not its subfolders):
// regular files of atomicTemporaryName's pattern whose pid is not this process and runs no
// more. owns, when given, narrows it to the targets it accepts (a folder other programs write
// too). Returns the names removed; one that cannot be removed is left.
std::vector<std::string> removeStaleTemporaries(const std::filesystem::path& folder,
                                                const std::function<bool(std::string_view target)>& owns = {});

// What reading a whole file gave. notFound tells "no such file" apart from other failures;
// notRegular, a FIFO, a device, a folder or a socket; tooLarge, a file of more than the
// caller's bound. No bytes are kept unless ok.
struct ReadResult {
    bool ok = false;
    bool notFound = false;
    std::string error;
    std::string bytes;
    bool tooLarge = false;
    bool notRegular = false;
    // errno of a failed open, fstat or read; 0 otherwise.
    int errorNumber = 0;
};

// The one way a file is read, for any file anyone may have put in place of the expected one:
// opened without blocking, refused unless it is a regular file (a link to one counts), and
// refused unread when it is larger than limit, so that a FIFO, a device or a huge file
// neither blocks the reader nor fills its memory. Files that tell no size (those of /proc)
// are read up to the bound.
ReadResult readRegularFile(const std::filesystem::path& path, std::size_t limit);

} // namespace platform
