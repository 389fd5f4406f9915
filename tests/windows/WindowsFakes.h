#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/appkit/FakeWindowPort.h"
#include "services/NotificationAuthorizationProbing.h"
#include "windows/SettingsWindowPresenter.h"
#include "windows/WindowShell.h"

namespace nulva::test {

// The shell as a test scripts it; every call is written to journal.
class ScriptedShell final : public WindowShell {
public:
    bool isAppUIAllowed() const override { return allowed; }
    void closePopover() override { journal.push_back("closePopover"); }
    std::string storedUILanguage() const override { return stored; }
    std::string applyStoredUILanguage() override;
    platform::ObserverToken observeLanguageChange(std::function<void()> handler) override;
    const platform::Published<std::string>& language() const override { return languageValue; }
    const platform::Published<std::string>& appearance() const override { return appearanceValue; }
    void setLanguage(const std::string& value) override;
    void setAppearance(const std::string& value) override;
    const platform::Published<bool>& loginItemEnabled() const override { return enabled; }
    const platform::Published<bool>& loginItemNeedsApproval() const override { return needsApproval; }
    const platform::Published<std::optional<std::string>>& loginItemMessage() const override { return message; }
    void setLoginItemEnabled(bool on) override;
    void refreshLoginItem() override { journal.push_back("refreshLoginItem"); }
    void openLoginItemSettings() override { journal.push_back("openLoginItemSettings"); }

    // Stores a language and tells the observers, as the preferences do.
    void changeLanguage(const std::string& code);
    std::size_t languageObservers() const { return m_observers.size(); }

    bool allowed = true;
    std::string stored = "en";
    platform::Published<std::string> languageValue{"system"};
    platform::Published<std::string> appearanceValue{"auto"};
    platform::Published<bool> enabled{false};
    platform::Published<bool> needsApproval{false};
    platform::Published<std::optional<std::string>> message;
    // What setLoginItemEnabled leaves behind: nullopt keeps the asked value.
    std::optional<bool> loginItemSettlesOn;
    std::vector<std::string> journal;

private:
    std::map<int, std::function<void()>> m_observers;
    int m_nextObserver = 0;
};

// A settings window that is only a frame: titles and closes are recorded.
class FakeSettingsWindow final : public SettingsWindowing {
public:
    explicit FakeSettingsWindow(std::function<void()> willClose);
    ~FakeSettingsWindow() override;

    std::shared_ptr<platform::WindowPort> port() override { return frame; }
    void setTitle(const std::string& title) override { titles.push_back(title); }
    // As the close button does.
    void close() override;

    std::shared_ptr<platform::FakeWindowPort> frame = std::make_shared<platform::FakeWindowPort>();
    std::vector<std::string> titles;
    // Cleared when the window goes.
    static inline FakeSettingsWindow* last = nullptr;

private:
    std::function<void()> m_willClose;
};

// Notification permission as the test decides it: the status is read at once; a request is
// held until answered.
class ScriptedNotificationProbe final : public ravozozerir::NotificationAuthorizationProbing {
public:
    void authorizationStatus(StatusReply reply) override;
    void requestAuthorization(unsigned options, GrantReply reply) override;
    // The user answers the held request.
    void answer(bool granted);

    platform::NotificationAuthorizationStatus current = platform::NotificationAuthorizationStatus::notDetermined;
    int reads = 0;
    int requests = 0;
    std::vector<GrantReply> pending;
};

} // namespace nulva::test
