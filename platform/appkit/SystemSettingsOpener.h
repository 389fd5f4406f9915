#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The pages of the desktop's own settings that the application sends the user to.
enum class SystemSettingsPage {
    notifications,
};

// Opens a page of the desktop's settings program. Linux has no settings addresses: a page
// exists only where the running desktop has a settings program for it, and callers hide their
// settings buttons where it does not. Main thread.
class SystemSettingsOpener {
public:
    virtual ~SystemSettingsOpener() = default;

    // The installed opener, or the one for the running desktop.
    static SystemSettingsOpener& shared();
    static SystemSettingsOpener* setShared(SystemSettingsOpener* opener);

    // The command that shows page here (the program's full path first); nullopt when none.
    virtual std::optional<std::vector<std::string>> command(SystemSettingsPage page) const = 0;
    // Starts that command; false (logged) when there is none or it cannot start.
    virtual bool open(SystemSettingsPage page) = 0;

    bool canOpen(SystemSettingsPage page) const { return command(page).has_value(); }
};

// The running desktop's settings programs: the desktops named in XDG_CURRENT_DESKTOP, in
// order, each with its commands for a page; the first whose program is on PATH wins. Both
// variables are read at each call.
class DesktopSettingsOpener final : public SystemSettingsOpener {
public:
    std::optional<std::vector<std::string>> command(SystemSettingsPage page) const override;
    bool open(SystemSettingsPage page) override;

    // The same from given values of XDG_CURRENT_DESKTOP and PATH.
    static std::optional<std::vector<std::string>> commandFor(SystemSettingsPage page, std::string_view desktops,
                                                              std::string_view path);
};

} // namespace platform
