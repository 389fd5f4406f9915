/*
 * Turns the running program's autostart entry on and off, and reports which state it is in. The
 * file in the autostart folder is the only record: each operation works out the path again and
 * reads, replaces or deletes the file there, so nothing is cached between calls. Entry text is
 * built here, while DesktopEntry handles its parsing, quoting and escaping. Reading the state and
 * following a moved program share the same tests for a switched-off entry and the same program
 * lookup, so the two agree on what counts as enabled.
 */
#include "platform/login/AutostartEntry.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/appkit/UrlOpener.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Xdg.h"
#include "platform/login/DesktopEntry.h"

namespace platform {

namespace {

// As any desktop entry; one of ours is a few hundred bytes.
constexpr std::size_t maxEntryBytes = 256 * 1024;

// Reads the link the Linux kernel keeps for the process. Once the program file has been deleted,
// the kernel adds a suffix to the target, so the result then names no existing file and
// isUsableExecutable turns it down.
std::optional<std::filesystem::path> runningExecutable()
{
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || path.empty())
        return std::nullopt;
    return path;
}

// stat follows symlinks, so a link to a program counts. The regular-file test is needed because
// X_OK on a folder only means that it may be searched.
bool isExecutableFile(const std::filesystem::path& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Allocated once and never deleted, so it can still be used while other static objects are being
// destroyed.
const Logger& loginLogger()
{
    static const Logger* log = new Logger("studio.quorvale.Nulva", "login");
    return *log;
}

// The program of an Exec line: an absolute path, or a name looked up on $PATH.
std::optional<std::filesystem::path> resolveProgram(const std::string& program)
{
    if (program.empty())
        return std::nullopt;
    // A name with a slash is never searched for on $PATH. A relative one such as bin/app is
    // refused, since its meaning would depend on the current folder.
    if (program.find('/') != std::string::npos) {
        if (program.front() == '/' && isExecutableFile(program))
            return std::filesystem::path(program);
        return std::nullopt;
    }
    const char* path = std::getenv("PATH");
    // The built-in list applies only when $PATH is unset; one that is set but empty finds nothing.
    std::string_view folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!folders.empty()) {
        const auto colon = folders.find(':');
        const std::string_view folder = folders.substr(0, colon);
        // An empty element, as between the colons of /a::/b, is skipped rather than taken as the
        // current folder.
        if (!folder.empty() && isExecutableFile(std::filesystem::path(folder) / program))
            return std::filesystem::path(folder) / program;
        if (colon == std::string_view::npos)
            break;
        folders.remove_prefix(colon + 1);
    }
    return std::nullopt;
}

bool programExists(const std::string& program)
{
    return resolveProgram(program).has_value();
}

// A path that an Exec line can carry and the file system can start.
bool isUsableExecutable(const std::optional<std::filesystem::path>& path)
{
    if (!path || !path->is_absolute())
        return false;
    const std::string text = path->string();
    // The bytes must be unsigned: as a signed char, the UTF-8 bytes from 0x80 up would be negative
    // and fail the test against 0x20.
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f)
            return false;
    }
    return isExecutableFile(*path);
}

// Percent-encodes byte by byte, keeping slashes as separators. A space (0x20) becomes %20: the
// high half, 2, and the low half, 0, each pick a hex digit. A two-byte UTF-8 letter such as C3 A9
// becomes %C3%A9.
std::string fileURL(const std::filesystem::path& path)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : path.string()) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
                           c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 0x0F];
        }
    }
    return url;
}

} // namespace

// The description goes to the base class, so what() returns it.
LoginItemError::LoginItemError(std::string domain, int code, const std::string& description)
    : std::runtime_error(description)
    , m_domain(std::move(domain))
    , m_code(code)
{
}

AutostartEntry::AutostartEntry()
    : AutostartEntry(Options{})
{
}

// Fills in only the callbacks left empty, so the other methods can call both without checking. A
// caller can replace either one, for example to use another folder.
AutostartEntry::AutostartEntry(Options options)
    : m_options(std::move(options))
{
    if (!m_options.autostartDir)
        m_options.autostartDir = [] { return xdg::configHome() / "autostart"; };
    if (!m_options.executablePath)
        m_options.executablePath = runningExecutable;
}

// Created on first use and never destroyed, so the reference stays valid until the process ends.
AutostartEntry& AutostartEntry::mainApp()
{
    static auto* service = new AutostartEntry;
    return *service;
}

std::filesystem::path AutostartEntry::entryPath() const
{
    return m_options.autostartDir() / m_options.fileName;
}

// The registration form of the text: the login argument is the only one passed.
std::string AutostartEntry::entryText(const std::filesystem::path& executable) const
{
    return entryText(executable, {launchedAtLoginArgument});
}

// The name needs string escapes only, while each Exec part is quoted as an argument first and then
// escaped. With /opt/My App/nulva and the login argument, the line reads Exec="/opt/My App/nulva"
// --launched-at-login.
std::string AutostartEntry::entryText(const std::filesystem::path& executable,
                                      const std::vector<std::string>& arguments) const
{
    std::string text = "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Name=" + DesktopEntry::escapeString(m_options.name) + "\n";
    text += "Exec=" + DesktopEntry::quoteExecArgument(executable.string());
    for (const std::string& argument : arguments)
        text += " " + DesktopEntry::quoteExecArgument(argument);
    text += "\nX-GNOME-Autostart-enabled=true\n";
    return text;
}

LoginItemStatus AutostartEntry::status() const
{
    const ReadResult read = readRegularFile(entryPath(), maxEntryBytes);
    // ENOTDIR means that a parent in the path is not a folder, so the entry cannot exist; that
    // counts as absent, not as a read failure.
    if (!read.ok)
        return read.notFound || read.errorNumber == ENOTDIR ? LoginItemStatus::notRegistered
                                                            : LoginItemStatus::unreadable;
    const auto entry = DesktopEntry::parse(read.bytes);
    if (!entry || entry->value("Type") != std::optional<std::string>("Application"))
        return LoginItemStatus::unreadable;

    // Only an explicit value switches the entry off: a missing key or a word such as "yes" gives
    // nullopt and matches neither test. This comes before the program check, so a disabled entry
    // with a missing program is still notRegistered.
    if (entry->booleanValue("Hidden") == std::optional<bool>(true) ||
        entry->booleanValue("X-GNOME-Autostart-enabled") == std::optional<bool>(false))
        return LoginItemStatus::notRegistered;

    // The raw value is needed here, because splitExec resolves the string escapes itself;
    // resolving them twice would eat backslashes.
    const auto exec = entry->value("Exec");
    if (!exec)
        return LoginItemStatus::notFound;
    const auto arguments = DesktopEntry::splitExec(*exec);
    if (!arguments)
        return LoginItemStatus::unreadable;
    if (arguments->empty() || !programExists(arguments->front()))
        return LoginItemStatus::notFound;
    return LoginItemStatus::enabled;
}

// Writes without looking at an existing entry, so one that was hidden or disabled is replaced by
// an enabled one. The program is checked first, and a failure there leaves the file as it was.
void AutostartEntry::registerApp()
{
    const auto executable = m_options.executablePath();
    if (!isUsableExecutable(executable))
        throw LoginItemError(LoginItemError::serviceDomain, LoginItemError::codeNotFound,
                             "The application's program could not be found.");
    const FileResult written = writeFileAtomically(entryPath(), entryText(*executable));
    // The code is EIO whatever went wrong; the cause is in the description.
    if (!written)
        throw LoginItemError(LoginItemError::posixDomain, EIO, written.error);
}

// Works in three stages: leave alone an entry that is absent, damaged or off, compare its program
// with the running one, then rewrite. False covers both "nothing to do" and "failed"; only a
// failed write is logged.
bool AutostartEntry::followRunningProgram()
{
    const ReadResult read = readRegularFile(entryPath(), maxEntryBytes);
    if (!read.ok)
        return false;
    const auto entry = DesktopEntry::parse(read.bytes);
    // A damaged or foreign file, or one switched off, is the user's to mend.
    if (!entry || entry->value("Type") != std::optional<std::string>("Application") ||
        entry->booleanValue("Hidden") == std::optional<bool>(true) ||
        entry->booleanValue("X-GNOME-Autostart-enabled") == std::optional<bool>(false))
        return false;
    const auto exec = entry->value("Exec");
    const auto arguments = exec ? DesktopEntry::splitExec(*exec) : std::nullopt;
    if (!arguments || arguments->empty())
        return false;
    const auto executable = m_options.executablePath();
    if (!isUsableExecutable(executable))
        return false;
    std::error_code error;
    // Compares the files, not the spelling, so a symlink or a bare name on $PATH that leads to
    // this program counts as a match. A program that no longer exists gives nullopt and leads to a
    // rewrite.
    if (const auto named = resolveProgram(arguments->front());
        named && std::filesystem::equivalent(*named, *executable, error))
        return false;

    // Skips the old program and keeps the rest, so an entry without the login argument does not
    // gain it. Field codes are already gone after splitExec, and the file's other keys are not
    // carried over.
    const std::vector<std::string> kept(arguments->begin() + 1, arguments->end());
    if (const FileResult written = writeFileAtomically(entryPath(), entryText(*executable, kept)); !written) {
        loginLogger().error("login item names another program, and could not be written anew: " + written.error);
        return false;
    }
    loginLogger().notice("login item named another program; it starts this one now: " +
                         quotedForLog(executable->string()));
    return true;
}

// Deletes without parsing, so a damaged entry can be removed too.
void AutostartEntry::unregisterApp()
{
    const std::filesystem::path path = entryPath();
    if (::unlink(path.c_str()) != 0 && errno != ENOENT && errno != ENOTDIR) {
        // Saved at once, since later calls may overwrite errno before the exception is built.
        const int error = errno;
        throw LoginItemError(LoginItemError::posixDomain, error, std::strerror(error));
    }
}

void AutostartEntry::openSystemSettings()
{
    const std::filesystem::path folder = m_options.autostartDir();
    std::error_code ignored;
    // Created first so that there is a folder to show; on failure the open is still attempted.
    std::filesystem::create_directories(folder, ignored);
    UrlOpener::shared().open(fileURL(folder));
}

} // namespace platform
