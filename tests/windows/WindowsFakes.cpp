/*
 * Implements the scripted shell, window and notification probe that window tests steer by hand.
 * The shell passes language changes to its registered observers, and the window reports its
 * closing through a callback. The probe holds permission requests until answer settles them
 * together.
 */
#include "WindowsFakes.h"

#include "platform/foundation/Bundle.h"
#include "ui/style/CurrentUILanguage.h"

namespace nulva::test {

std::string ScriptedShell::applyStoredUILanguage()
{
    setCurrentUILanguageCode(stored);
    platform::Bundle::main().setLanguage(stored);
    return stored;
}

platform::ObserverToken ScriptedShell::observeLanguageChange(std::function<void()> handler)
{
    // Ids are not reused, so a late token cannot erase a newer observer.
    const int id = m_nextObserver++;
    m_observers.emplace(id, std::move(handler));
    return platform::ObserverToken([this, id] { m_observers.erase(id); });
}

void ScriptedShell::setLanguage(const std::string& value)
{
    journal.push_back("setLanguage " + value);
    languageValue = value;
    changeLanguage(value == "system" ? "en" : value);
}

void ScriptedShell::setAppearance(const std::string& value)
{
    journal.push_back("setAppearance " + value);
    appearanceValue = value;
}

void ScriptedShell::setLoginItemEnabled(bool on)
{
    journal.push_back(on ? "setLoginItemEnabled on" : "setLoginItemEnabled off");
    enabled = loginItemSettlesOn.value_or(on);
}

void ScriptedShell::changeLanguage(const std::string& code)
{
    stored = code;
    // The loop walks a copy because handlers may add or drop observers; the lookup skips one that
    // an earlier handler removed.
    const auto observers = m_observers;
    for (const auto& [id, handler] : observers) {
        if (m_observers.contains(id))
            handler();
    }
}

FakeSettingsWindow::FakeSettingsWindow(std::function<void()> willClose)
    : m_willClose(std::move(willClose))
{
    last = this;
}

FakeSettingsWindow::~FakeSettingsWindow()
{
    if (last == this)
        last = nullptr;
}

void FakeSettingsWindow::close()
{
    // Emptying the member first makes a second close do nothing and keeps the callback alive
    // should it destroy this window.
    if (auto willClose = std::exchange(m_willClose, nullptr))
        willClose();
}

void ScriptedNotificationProbe::authorizationStatus(StatusReply reply)
{
    ++reads;
    reply(current);
}

void ScriptedNotificationProbe::requestAuthorization(unsigned, GrantReply reply)
{
    ++requests;
    pending.push_back(std::move(reply));
}

void ScriptedNotificationProbe::answer(bool granted)
{
    current = granted ? platform::NotificationAuthorizationStatus::authorized
                      : platform::NotificationAuthorizationStatus::notDetermined;
    // current is already updated for replies that read it; a request made inside a reply waits for
    // the next answer.
    auto replies = std::exchange(pending, {});
    for (auto& reply : replies)
        reply(granted);
}

} // namespace nulva::test
