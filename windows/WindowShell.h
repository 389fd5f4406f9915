#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/combine/Combine.h"
#include "platform/foundation/NotificationCenter.h"

namespace nulva {

// What the settings and onboarding windows use of the application shell: the gate, the
// popover, the interface language and appearance the user chose, and the login item. The
// shell implements it; tests script it. Main thread only.
class WindowShell {
public:
    virtual ~WindowShell() = default;

    // Whether onboarding has been completed.
    virtual bool isAppUIAllowed() const = 0;
    // Closes the status item's popover when it is shown.
    virtual void closePopover() = 0;

    // The stored interface language, normalised to one of the six codes.
    virtual std::string storedUILanguage() const = 0;
    // Makes the stored interface language the one every lookup uses; returns its code.
    virtual std::string applyStoredUILanguage() = 0;
    // Calls handler after each change of the interface language, as long as the token lives.
    [[nodiscard]] virtual platform::ObserverToken observeLanguageChange(std::function<void()> handler) = 0;

    // The preferences as stored: "system" or a code, and "auto", "light" or "dark" (or
    // whatever else is stored: never normalised).
    virtual const platform::Published<std::string>& language() const = 0;
    virtual const platform::Published<std::string>& appearance() const = 0;
    // Stores and acts on the choice (the language is posted, the appearance applied).
    virtual void setLanguage(const std::string& language) = 0;
    virtual void setAppearance(const std::string& appearance) = 0;

    // The login item.
    virtual const platform::Published<bool>& loginItemEnabled() const = 0;
    virtual const platform::Published<bool>& loginItemNeedsApproval() const = 0;
    virtual const platform::Published<std::optional<std::string>>& loginItemMessage() const = 0;
    // Registers or unregisters, then refreshes: the values settle on what the system says.
    virtual void setLoginItemEnabled(bool enabled) = 0;
    virtual void refreshLoginItem() = 0;
    virtual void openLoginItemSettings() = 0;
};

} // namespace nulva
