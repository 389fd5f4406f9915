/*
 * Switches the login item on or off through the library and publishes what the library then
 * reports, not what was asked for. The constructor, setEnabled and refresh all read the state
 * back. setEnabled also turns an exception into a message, which refresh(bool) then keeps,
 * replaces or clears.
 */
#include "app/LoginItemService.h"

#include <exception>

#include "app/AppLog.h"
#include "platform/foundation/Bundle.h"
#include "services/LaunchAtLogin.h"

namespace nulva {

namespace {

std::string localized(const std::string& key)
{
    return platform::Bundle::main().localizedString(key);
}

std::string failedMessage(const std::string& description)
{
    return platform::Bundle::main().localizedFormat("loginItem.failed %@", {description});
}

std::string messageFor(const ravozozerir::LaunchAtLoginError& error)
{
    using Kind = ravozozerir::LaunchAtLoginError::Kind;
    switch (error.kind()) {
    case Kind::requiresApproval:
        return localized("loginItem.needsApproval");
    case Kind::notFound:
        return localized("loginItem.notFound");
    // Leaves the switch for the general message, which carries the library's own description.
    case Kind::failed:
        break;
    }
    return failedMessage(error.localizedDescription());
}

} // namespace

LoginItemService::LoginItemService()
{
    m_isEnabled = ravozozerir::LaunchAtLogin::isEnabled();
    m_needsApproval = ravozozerir::LaunchAtLogin::status() == ravozozerir::LaunchAtLoginStatus::requiresApproval;
}

LoginItemService& LoginItemService::shared()
{
    static LoginItemService service;
    return service;
}

void LoginItemService::setEnabled(bool enabled)
{
    m_message = std::nullopt;
    // Stays true unless the library call returns, so a throw caught by either handler reaches
    // refresh() as a failure.
    bool failed = true;
    try {
        if (enabled)
            ravozozerir::LaunchAtLogin::enable();
        else
            ravozozerir::LaunchAtLogin::disable();
        failed = false;
    } catch (const ravozozerir::LaunchAtLoginError& error) {
        m_message = messageFor(error);
        appLogger().error("launch at login: " + error.localizedDescription());
    } catch (const std::exception& error) {
        m_message = failedMessage(error.what());
    }
    refresh(failed);
}

void LoginItemService::refresh()
{
    refresh(false);
}

void LoginItemService::refresh(bool keepFailure)
{
    m_isEnabled = ravozozerir::LaunchAtLogin::isEnabled();
    m_needsApproval = ravozozerir::LaunchAtLogin::status() == ravozozerir::LaunchAtLoginStatus::requiresApproval;
    // A pending approval wins over whatever message setEnabled stored. Otherwise a message goes
    // only once the item is enabled: after a failed disable, refresh(true) keeps it although the
    // item is still on, and the next plain refresh() clears it.
    if (m_needsApproval.value())
        m_message = localized("loginItem.needsApproval");
    else if (m_message.value() && m_isEnabled.value() && !keepFailure)
        m_message = std::nullopt;
}

} // namespace nulva
