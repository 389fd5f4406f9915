/*
 * Opens, reuses and tears down a single settings window. show passes the gate, selects the tab and
 * takes the policy hold, then either raises the window it has or calls build, which makes, titles
 * and places a new one and starts watching the language. Closing comes back through the willClose
 * callback to windowWillClose, which drops window, hold and observer together, so the next show
 * builds afresh over the same router.
 */
#include "windows/SettingsWindowPresenter.h"

#include "platform/appkit/WindowPort.h"
#include "platform/foundation/Bundle.h"
#include "services/ActivationPolicyCoordinator.h"
#include "services/WindowPlacement.h"
#include "windows/WindowShell.h"

namespace nulva {

namespace {

std::string windowTitle()
{
    return platform::Bundle::main().localizedString("settings.window.title");
}

} // namespace

SettingsWindowPresenter::SettingsWindowPresenter(WindowShell& shell, WindowMaker makeWindow,
                                                 ravozozerir::ActivationPolicyCoordinator* policy)
    : m_shell(shell)
    , m_makeWindow(std::move(makeWindow))
    , m_policy(policy ? *policy : ravozozerir::ActivationPolicyCoordinator::shared())
{
}

SettingsWindowPresenter::~SettingsWindowPresenter()
{
    // The window goes with the presenter; its close is not a user's close.
    m_languageObserver.reset();
    m_dockPolicy.release();
    m_window.reset();
}

void SettingsWindowPresenter::show(SettingsTab tab)
{
    if (!m_shell.isAppUIAllowed())
        return;
    // Selected before build, so that a new window's content finds the router already at the tab; a
    // refused show leaves the tab alone.
    m_router.select(tab);
    m_shell.closePopover();
    // Showing an open window again must not take a second hold, as the policy is held once per
    // window.
    if (!m_dockPolicy.isHeld())
        m_dockPolicy = m_policy.hold();
    if (m_window) {
        const std::shared_ptr<platform::WindowPort> port = m_window->port();
        ravozozerir::WindowPlacement::recenterOnPreferredScreen(*port);
        ravozozerir::WindowPlacement::bringToFront(*port);
        return;
    }
    build();
}

void SettingsWindowPresenter::closeWindow()
{
    if (m_window)
        m_window->close();
}

void SettingsWindowPresenter::build()
{
    // The window gets a reference to m_router and a callback capturing this, so neither may be
    // used once the presenter is gone.
    std::unique_ptr<SettingsWindowing> window = m_makeWindow(m_router, [this] { windowWillClose(); });
    window->setTitle(windowTitle());
    const std::shared_ptr<platform::WindowPort> port = window->port();
    ravozozerir::WindowPlacement::restoreFrameOrCenter(port, frameAutosaveName, {defaultWidth, defaultHeight});
    ravozozerir::WindowPlacement::bringToFront(*port);
    m_window = std::move(window);
    observeLanguage();
}

void SettingsWindowPresenter::observeLanguage()
{
    if (m_languageObserver)
        return;
    // Recorded before subscribing, so that the first retitle has a language to compare with.
    m_appliedLanguage = m_shell.storedUILanguage();
    m_languageObserver = m_shell.observeLanguageChange([this] { retitle(); });
}

void SettingsWindowPresenter::retitle()
{
    const std::string language = m_shell.storedUILanguage();
    if (m_appliedLanguage == language)
        return;
    m_appliedLanguage = language;
    if (m_window)
        m_window->setTitle(windowTitle());
}

void SettingsWindowPresenter::windowWillClose()
{
    m_window.reset();
    m_dockPolicy.release();
    m_languageObserver.reset();
}

} // namespace nulva
