/*
 * Turns the desktop's names and PATH into a command line for a settings page and starts it
 * detached. open() asks command(), which passes the two environment values to commandFor(); that
 * walks the desktop names and, for each, the table rows, until findProgram() locates a program.
 * When nothing matches, nullopt travels back up and open() logs it and returns false. A
 * replaceable global pointer decides which opener shared() hands out.
 */
#include "platform/appkit/SystemSettingsOpener.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <utility>

#include <unistd.h>

#include "platform/appkit/DetachedProcess.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ProcessInfo.h"
#include "platform/foundation/StringFormat.h"

namespace platform {

namespace {

// Not owned, and a plain pointer without locking, so it relies on the main-thread rule of the
// class.
SystemSettingsOpener* g_installedSettingsOpener = nullptr;

const Logger& settingsOpenerLog()
{
    static const Logger* log = new Logger("studio.quorvale.Nulva", "app");
    return *log;
}

// Rows of one desktop are tried in table order: with both KDE programs installed, systemsettings
// wins over systemsettings5.
struct PageCommand {
    // A name of XDG_CURRENT_DESKTOP, lower-cased.
    std::string_view desktop;
    SystemSettingsPage page;
    std::string_view program;
    // Empty means that the program is started without arguments.
    std::string_view argument;
};

// Programs that open their notification page by themselves; several per desktop where the
// program was renamed between releases.
constexpr std::array<PageCommand, 10> commands = {{
    {"gnome", SystemSettingsPage::notifications, "gnome-control-center", "notifications"},
    {"unity", SystemSettingsPage::notifications, "gnome-control-center", "notifications"},
    {"budgie", SystemSettingsPage::notifications, "budgie-control-center", "notifications"},
    {"kde", SystemSettingsPage::notifications, "systemsettings", "kcm_notifications"},
    {"kde", SystemSettingsPage::notifications, "systemsettings5", "kcm_notifications"},
    {"x-cinnamon", SystemSettingsPage::notifications, "cinnamon-settings", "notifications"},
    {"cinnamon", SystemSettingsPage::notifications, "cinnamon-settings", "notifications"},
    {"xfce", SystemSettingsPage::notifications, "xfce4-notifyd-config", ""},
    {"mate", SystemSettingsPage::notifications, "mate-notification-properties", ""},
    {"lxqt", SystemSettingsPage::notifications, "lxqt-config-notificationd", ""},
}};

// Folds ASCII letters alone, whatever the locale; other bytes pass unchanged.
std::string lowered(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Splits at colons and drops empty parts: "a::b" gives "a" and "b", and an empty text gives no
// parts.
std::vector<std::string> split(std::string_view text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        // Without a further colon, end is the text's size; start then becomes size + 1, which ends
        // the loop.
        const std::size_t end = std::min(text.find(':', start), text.size());
        if (end > start)
            parts.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The program's file in the first folder of path that has it as an executable file.
std::optional<std::string> findProgram(std::string_view program, std::string_view path)
{
    for (const std::string& folder : split(path)) {
        // front() is valid because split() returns no empty parts. Relative folders are skipped,
        // so the result does not depend on the working directory.
        if (folder.front() != '/')
            continue;
        const std::filesystem::path candidate = std::filesystem::path(folder) / program;
        std::error_code error;
        // Folders can pass X_OK too, hence the regular-file test; with the error_code, a path that
        // cannot be examined counts as not found instead of throwing.
        if (std::filesystem::is_regular_file(candidate, error) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return std::nullopt;
}

} // namespace

SystemSettingsOpener& SystemSettingsOpener::shared()
{
    static DesktopSettingsOpener desktop;
    return g_installedSettingsOpener ? *g_installedSettingsOpener : desktop;
}

SystemSettingsOpener* SystemSettingsOpener::setShared(SystemSettingsOpener* opener)
{
    // Passing nullptr brings back the opener for the running desktop.
    return std::exchange(g_installedSettingsOpener, opener);
}

std::optional<std::vector<std::string>> DesktopSettingsOpener::commandFor(SystemSettingsPage page,
                                                                          std::string_view desktops,
                                                                          std::string_view path)
{
    // For "ubuntu:GNOME", "ubuntu" matches no row, then "GNOME" is lowered to "gnome" and gives
    // the full path of gnome-control-center followed by "notifications".
    for (const std::string& desktop : split(desktops)) {
        const std::string name = lowered(desktop);
        for (const PageCommand& command : commands) {
            if (command.desktop != name || command.page != page)
                continue;
            // A program that is not installed does not end the search: later rows, then later
            // desktop names, still get their turn.
            if (const auto program = findProgram(command.program, path)) {
                std::vector<std::string> argv{*program};
                if (!command.argument.empty())
                    argv.emplace_back(command.argument);
                return argv;
            }
        }
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>> DesktopSettingsOpener::command(SystemSettingsPage page) const
{
    // An unset variable is read as empty, which yields no desktops or no folders and so nullopt.
    return commandFor(page, ProcessInfo::environment("XDG_CURRENT_DESKTOP").value_or(""),
                      ProcessInfo::environment("PATH").value_or(""));
}

bool DesktopSettingsOpener::open(SystemSettingsPage page)
{
    const auto argv = command(page);
    if (!argv) {
        settingsOpenerLog().info("this desktop has no settings page to open");
        return false;
    }
    // startDetached() reports a failure as text; an empty string means that the program was
    // started.
    if (const std::string failure = startDetached(*argv); !failure.empty()) {
        settingsOpenerLog().error(strprintf("cannot start %s: %s", argv->front().c_str(), failure.c_str()));
        return false;
    }
    return true;
}

} // namespace platform
