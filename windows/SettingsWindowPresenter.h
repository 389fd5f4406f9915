#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Hold.h"
#include "platform/foundation/NotificationCenter.h"
#include "pages/SettingsPresenting.h"
#include "windows/SettingsRouter.h"
#include "windows/WindowHandle.h"

namespace platform {
class WindowPort;
}

namespace ravozozerir {
class ActivationPolicyCoordinator;
}

namespace nulva {

class WindowShell;

// The settings window as the presenter drives it. Destroying it while the window closes is
// safe: the toolkit's window goes on a later turn.
using SettingsWindowing = WindowHandle;

// Owns the one settings window: opens it at a tab once onboarding is done, holds one count of
// the activation policy while it is open, keeps its title in the interface language, and lets
// go of all of it when the window closes. The router and its tab outlive the window. Main
// thread only.
class SettingsWindowPresenter final : public SettingsPresenting {
public:
    // Builds the window's content over the router; the window calls willClose (once) when it
    // closes, by its button, Escape or close().
    using WindowMaker =
        std::function<std::unique_ptr<SettingsWindowing>(SettingsRouter& router, std::function<void()> willClose)>;

    static constexpr const char* frameAutosaveName = "NulvaSettings";
    static constexpr double defaultWidth = 900;
    static constexpr double defaultHeight = 600;
    static constexpr double minimumWidth = 680;
    static constexpr double minimumHeight = 460;

    // policy null: the shared coordinator.
    SettingsWindowPresenter(WindowShell& shell, WindowMaker makeWindow,
                            ravozozerir::ActivationPolicyCoordinator* policy = nullptr);
    ~SettingsWindowPresenter() override;

    SettingsWindowPresenter(const SettingsWindowPresenter&) = delete;
    SettingsWindowPresenter& operator=(const SettingsWindowPresenter&) = delete;

    // Gate, select the tab, close the popover, hold the policy once, then bring the open
    // window forward (recentred on the preferred screen) or build it.
    void show(SettingsTab tab) override;
    bool hasWindow() const override { return m_window != nullptr; }
    void closeWindow() override;

    SettingsRouter& router() { return m_router; }
    SettingsWindowing* window() const { return m_window.get(); }
    bool holdsDockPolicy() const { return m_dockPolicy.isHeld(); }
    bool observesLanguage() const { return m_languageObserver.has_value(); }
    const std::optional<std::string>& appliedLanguage() const { return m_appliedLanguage; }

private:
    void build();
    void observeLanguage();
    void retitle();
    void windowWillClose();

    WindowShell& m_shell;
    WindowMaker m_makeWindow;
    ravozozerir::ActivationPolicyCoordinator& m_policy;
    SettingsRouter m_router;
    std::unique_ptr<SettingsWindowing> m_window;
    platform::Hold m_dockPolicy;
    std::optional<platform::ObserverToken> m_languageObserver;
    std::optional<std::string> m_appliedLanguage;
};

} // namespace nulva
