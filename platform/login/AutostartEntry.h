#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

// The registration state of the login item, as the service reports it.
enum class LoginItemStatus {
    notRegistered = 0,
    enabled = 1,
    requiresApproval = 2,
    notFound = 3,
    unreadable = 4,
};

// A failed registration: an error domain and code, and a description for the user.
class LoginItemError : public std::runtime_error {
public:
    static constexpr const char* serviceDomain = "SMAppServiceErrorDomain";
    static constexpr const char* posixDomain = "NSPOSIXErrorDomain";
    // Codes of serviceDomain.
    static constexpr int codeRequiresApproval = 1;
    static constexpr int codeNotFound = 2;

    LoginItemError(std::string domain, int code, const std::string& description);
    const std::string& domain() const { return m_domain; }
    int code() const { return m_code; }

private:
    std::string m_domain;
    int m_code;
};

// The application as a login item of the current user: an XDG autostart entry,
// $XDG_CONFIG_HOME/autostart/<file name>, that starts the executable with
// "--launched-at-login". There is no approval step on Linux.
class AutostartEntry {
public:
    struct Options {
        std::string name = "Nulva";
        std::string fileName = "studio.quorvale.Nulva.desktop";
        // The autostart folder, asked at each use.
        std::function<std::filesystem::path()> autostartDir;
        // The absolute path of the program to start; nullopt when it cannot be told.
        std::function<std::optional<std::filesystem::path>()> executablePath;
    };

    static constexpr const char* launchedAtLoginArgument = "--launched-at-login";

    // The running program's entry in the user's autostart folder.
    AutostartEntry();
    explicit AutostartEntry(Options options);

    // The process-wide service for this program.
    static AutostartEntry& mainApp();

    // Absent, Hidden=true or autostart switched off: notRegistered. The program missing or
    // not executable: notFound. Unreadable, or not a desktop entry: unreadable.
    LoginItemStatus status() const;
    // Writes the entry atomically. Throws LoginItemError: notFound without a usable
    // executable path, a POSIX error when the file cannot be written.
    void registerApp();
    // Removes the entry; an absent entry is not an error. Throws LoginItemError on I/O errors.
    void unregisterApp();
    // When the entry is switched on (present, neither hidden nor disabled) but its Exec starts
    // another program than this one (a build tree's, before an install), writes it anew for
    // this one, keeping the other arguments. Logs what it did; throws nothing. Returns whether
    // it wrote.
    bool followRunningProgram();
    // Opens the autostart folder in the file manager.
    void openSystemSettings();

    std::filesystem::path entryPath() const;
    // The entry's text for an executable path.
    std::string entryText(const std::filesystem::path& executable) const;
    std::string entryText(const std::filesystem::path& executable, const std::vector<std::string>& arguments) const;

private:
    Options m_options;
};

} // namespace platform
