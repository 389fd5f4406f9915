/*
 * Keeps each secret in a file whose name is built from the service and account, so no index is
 * needed. itemPath() maps an address to that file; read(), add() and remove() start there, then
 * hold the mutex during their file operations. Only add() creates the folder; for the other two a
 * missing folder comes out as itemNotFound.
 */
#include "platform/security/FileSecretStore.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Xdg.h"

namespace platform {

namespace {

constexpr std::size_t maxNameBytes = 255;
// An install identifier is 36 bytes.
constexpr std::size_t maxItemBytes = 64 * 1024;

// Escapes "%" too, so different texts keep different names: "a.b" becomes "a%2Eb", while "a%2Eb"
// becomes "a%252Eb".
std::string escaped(std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        // Where char is signed, bytes from 0x80 up would be negative and index outside hex.
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
            || c == '-';
        if (plain) {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

} // namespace

FileSecretStore::FileSecretStore(std::filesystem::path folder)
    : m_folder(std::move(folder))
{
}

std::filesystem::path FileSecretStore::defaultFolder()
{
    return xdg::dataHome() / "quorvale-kit" / "keychain";
}

std::optional<std::filesystem::path> FileSecretStore::itemPath(std::string_view service, std::string_view account) const
{
    // "@" is always escaped inside the parts, so it separates them unambiguously.
    std::string name = escaped(service) + "@" + escaped(account);
    // The limit applies after escaping, which triples a byte: a service of 100 dots takes 300
    // bytes and is refused.
    if (name.size() > maxNameBytes)
        return std::nullopt;
    return m_folder / name;
}

bool FileSecretStore::ensureFolder()
{
    std::error_code error;
    // The error is not checked here, since a missing parent makes the mkdir below fail.
    std::filesystem::create_directories(m_folder.parent_path(), error);
    // Created with 0700 at once, so it is never open to others in between. A folder that already
    // exists must pass the checks below.
    if (::mkdir(m_folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    // lstat does not follow a link, so a link in the folder's place fails the directory test. A
    // folder of another user is refused as well.
    if (::lstat(m_folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    // The mask includes the setuid, setgid and sticky bits, so a setgid bit inherited from the
    // parent is cleared too.
    if ((info.st_mode & 07777) != 0700 && ::chmod(m_folder.c_str(), 0700) != 0)
        return false;
    return true;
}

SecretReadResult FileSecretStore::read(std::string_view service, std::string_view account)
{
    const auto path = itemPath(service, account);
    if (!path)
        return {SecretStatus::invalidParameter, {}};
    std::lock_guard lock(m_mutex);
    // Never through a link: the item is ours, in a folder only we may write.
    struct stat info {};
    if (::lstat(path->c_str(), &info) != 0)
        return {errno == ENOENT ? SecretStatus::itemNotFound : SecretStatus::ioError, {}};
    if (S_ISLNK(info.st_mode))
        return {SecretStatus::ioError, {}};
    // The same size limit as in add(), so whatever add() accepts can be read back.
    ReadResult read = readRegularFile(*path, maxItemBytes);
    if (!read.ok)
        return {read.notFound ? SecretStatus::itemNotFound : SecretStatus::ioError, {}};
    return {SecretStatus::success, std::move(read.bytes)};
}

std::int32_t FileSecretStore::add(std::string_view service, std::string_view account, std::string_view bytes)
{
    const auto path = itemPath(service, account);
    // What the reader would refuse is not stored.
    if (!path || bytes.size() > maxItemBytes)
        return SecretStatus::invalidParameter;
    // Held from the folder check through the write, so calls on this object do not interleave.
    std::lock_guard lock(m_mutex);
    if (!ensureFolder())
        return SecretStatus::ioError;

    if (!writeFileAtomically(*path, bytes, {.mode = 0600}))
        return SecretStatus::ioError;
    return SecretStatus::success;
}

std::int32_t FileSecretStore::remove(std::string_view service, std::string_view account)
{
    const auto path = itemPath(service, account);
    if (!path)
        return SecretStatus::invalidParameter;
    std::lock_guard lock(m_mutex);
    if (::unlink(path->c_str()) == 0)
        return SecretStatus::success;
    return errno == ENOENT ? SecretStatus::itemNotFound : SecretStatus::ioError;
}

} // namespace platform
