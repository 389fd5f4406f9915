#pragma once

#include "windows/WindowShell.h"

namespace nulva {

class AppPreferences;
class LoginItemService;

// The shell as the windows use it: the onboarding gate, the status item's popover, the
// stored interface language and its notification, the preferences and the login item.
class AppWindowShell final : public WindowShell {
public:
    // Null: the shared one, taken when first used.
    AppWindowShell(AppPreferences* preferences, LoginItemService* loginItem);

    // Over the shared preferences and login item. Never destroyed.
    static AppWindowShell& shared();

    bool isAppUIAllowed() const override;
    void closePopover() override;
    std::string storedUILanguage() const override;
    std::string applyStoredUILanguage() override;
    platform::ObserverToken observeLanguageChange(std::function<void()> handler) override;
    const platform::Published<std::string>& language() const override;
    const platform::Published<std::string>& appearance() const override;
    void setLanguage(const std::string& language) override;
    void setAppearance(const std::string& appearance) override;
    const platform::Published<bool>& loginItemEnabled() const override;
    const platform::Published<bool>& loginItemNeedsApproval() const override;
    const platform::Published<std::optional<std::string>>& loginItemMessage() const override;
    void setLoginItemEnabled(bool enabled) override;
    void refreshLoginItem() override;
    void openLoginItemSettings() override;

private:
    AppPreferences& preferences() const;
    LoginItemService& loginItem() const;

    AppPreferences* m_preferences;
    LoginItemService* m_loginItem;
};

} // namespace nulva
