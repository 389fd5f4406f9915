/*
 * Adapts the program's preferences, login item, status item and language functions to the
 * interface its windows use. Calls are forwarded, and the object itself stores only two optional
 * pointers. Where one is null, the shared object is looked up on each call, so an instance
 * installed later through AppPreferences::setShared is picked up by the next call.
 */
#include "app/AppWindowShell.h"

#include "app/AppDelegate.h"
#include "app/AppPreferences.h"
#include "app/LoginItemService.h"
#include "app/OnboardingGate.h"
#include "app/StatusItemControlling.h"
#include "app/UILanguage.h"
#include "services/LaunchAtLogin.h"

namespace nulva {

AppWindowShell::AppWindowShell(AppPreferences* preferences, LoginItemService* loginItem)
    : m_preferences(preferences)
    , m_loginItem(loginItem)
{
}

AppWindowShell& AppWindowShell::shared()
{
    // Allocated without a matching delete, so references to it stay valid even while statics are
    // destroyed at exit.
    static AppWindowShell* shell = new AppWindowShell(nullptr, nullptr);
    return *shell;
}

AppPreferences& AppWindowShell::preferences() const
{
    return m_preferences ? *m_preferences : AppPreferences::shared();
}

LoginItemService& AppWindowShell::loginItem() const
{
    return m_loginItem ? *m_loginItem : LoginItemService::shared();
}

bool AppWindowShell::isAppUIAllowed() const
{
    // The qualification selects the free function; without it the method would call itself
    // endlessly.
    return nulva::isAppUIAllowed();
}

void AppWindowShell::closePopover()
{
    // The delegate is null before launch registers it, and its menu bar is null while no App UI is
    // installed; in both cases there is nothing to close.
    if (AppDelegate* delegate = AppDelegate::shared(); delegate && delegate->menuBar())
        delegate->menuBar()->closePopover();
}

std::string AppWindowShell::storedUILanguage() const
{
    return nulva::storedUILanguage();
}

std::string AppWindowShell::applyStoredUILanguage()
{
    // Read once, so the code returned is exactly the one applied.
    const std::string code = nulva::storedUILanguage();
    applyUILanguageOverride(code);
    return code;
}

platform::ObserverToken AppWindowShell::observeLanguageChange(std::function<void()> handler)
{
    // The handler receives no value and has to read the language itself. It is called unchecked,
    // so it must not be empty.
    return platform::NotificationCenter::defaultCenter().addObserver(
        languageChangedNotification, [handler = std::move(handler)](const platform::Notification&) { handler(); });
}

const platform::Published<std::string>& AppWindowShell::language() const
{
    return preferences().language();
}

const platform::Published<std::string>& AppWindowShell::appearance() const
{
    return preferences().appearance();
}

void AppWindowShell::setLanguage(const std::string& language)
{
    preferences().setLanguage(language);
}

void AppWindowShell::setAppearance(const std::string& appearance)
{
    preferences().setAppearance(appearance);
}

const platform::Published<bool>& AppWindowShell::loginItemEnabled() const
{
    return loginItem().isEnabled();
}

const platform::Published<bool>& AppWindowShell::loginItemNeedsApproval() const
{
    return loginItem().needsApproval();
}

const platform::Published<std::optional<std::string>>& AppWindowShell::loginItemMessage() const
{
    return loginItem().message();
}

void AppWindowShell::setLoginItemEnabled(bool enabled)
{
    loginItem().setEnabled(enabled);
}

void AppWindowShell::refreshLoginItem()
{
    loginItem().refresh();
}

void AppWindowShell::openLoginItemSettings()
{
    ravozozerir::LaunchAtLogin::openSystemSettings();
}

} // namespace nulva
