/*
 * Builds the table of awkward filesystem entries, pairing each with the read outcome expected for
 * it. A maker runs only when a caller invokes its row, and it creates the entry at the path given.
 * Failed system calls go through one helper that throws, while the filesystem calls throw by
 * themselves.
 */
#include "tests/support/HostileFiles.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace nulva::test {

namespace {

void require(bool ok, const char* what, const std::filesystem::path& path)
{
    if (!ok)
        throw std::runtime_error(std::string(what) + " " + path.string() + ": " + std::strerror(errno));
}

void makeSocket(const std::filesystem::path& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The comparison is strict so that a terminating zero still fits: where sun_path holds 108
    // bytes, a path of 107 passes and one of 108 throws.
    require(path.string().size() < sizeof address.sun_path, "socket path too long:", path);
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    require(fd >= 0, "socket for", path);
    // Binding creates the socket's entry in the filesystem, and that entry outlives the
    // descriptor, so the descriptor can be closed at once.
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    require(bound, "bind", path);
}

} // namespace

const std::vector<HostileFile>& hostileFiles()
{
    using Read = HostileFile::Read;
    using Path = std::filesystem::path;
    // Built once, on the first call; later calls return the same rows.
    static const std::vector<HostileFile> files = {
        {"FIFO", Read::notRegular,
         [](const Path& path, std::size_t) { require(::mkfifo(path.c_str(), 0600) == 0, "mkfifo", path); }},
        {"link to /dev/zero", Read::notRegular,
         [](const Path& path, std::size_t) { std::filesystem::create_symlink("/dev/zero", path); }},
        {"folder", Read::notRegular,
         [](const Path& path, std::size_t) {
             std::filesystem::create_directories(path);
             // With a file inside, the folder cannot be removed by a plain rmdir.
             std::ofstream(path / "inside") << "kept";
         }},
        {"socket", Read::failed, [](const Path& path, std::size_t) { makeSocket(path); }},
        {"one byte over the bound", Read::tooLarge,
         [](const Path& path, std::size_t bound) {
             // Sparse: the size is what counts.
             std::ofstream(path).put('{');
             // With a bound of 1024 the file becomes 1025 bytes long, the smallest size that is
             // over it.
             std::filesystem::resize_file(path, bound + 1);
         }},
        {"dangling link", Read::notFound,
         [](const Path& path, std::size_t) { std::filesystem::create_symlink(path.parent_path() / "nowhere", path); }},
        {"link to itself", Read::failed,
         [](const Path& path, std::size_t) { std::filesystem::create_symlink(path, path); }},
        {"JSON nested 20000 deep", Read::tooDeepJson,
         [](const Path& path, std::size_t) { std::ofstream(path) << std::string(20000, '[') << std::string(20000, ']'); }},
    };
    return files;
}

std::string describe(const HostileFile& file)
{
    return std::string("hostile file: ") + file.name;
}

} // namespace nulva::test
