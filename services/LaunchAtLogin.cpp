/*
 * Forwards login-item queries and changes to one process-wide, replaceable backend, created on
 * first need. Queries pass straight through, while enable and disable share a wrapper that turns a
 * std::exception into LaunchAtLoginError. Opening the settings bypasses the backend.
 */
#include "services/LaunchAtLogin.h"

#include <cstring>

#include "platform/login/AutostartEntry.h"
#include "services/AutostartLoginBackend.h"

namespace ravozozerir::LaunchAtLogin {

namespace {

std::shared_ptr<LaunchAtLoginBackend>& slot()
{
    // Allocated once and never deleted, so the slot stays usable during static destruction.
    static auto* backend = new std::shared_ptr<LaunchAtLoginBackend>();
    return *backend;
}

template<typename Change>
void change(Change&& call)
{
    try {
        call(backend());
    } catch (const LaunchAtLoginError&) {
        // Without this clause the next one would catch the error too, and translate would turn its
        // kind into failed.
        throw;
    } catch (const std::exception& error) {
        throw translate(error);
    }
}

} // namespace

LaunchAtLoginBackend& backend()
{
    auto& current = slot();
    if (!current)
        current = std::make_shared<AutostartLoginBackend>();
    return *current;
}

std::shared_ptr<LaunchAtLoginBackend> setBackend(std::shared_ptr<LaunchAtLoginBackend> replacement)
{
    // Null when no backend has been created or installed yet.
    auto previous = std::move(slot());
    slot() = std::move(replacement);
    return previous;
}

LaunchAtLoginStatus status()
{
    return backend().status();
}

bool isEnabled()
{
    return backend().isEnabled();
}

bool isRegistered()
{
    return backend().isRegistered();
}

void enable()
{
    change([](LaunchAtLoginBackend& backend) { backend.registerApp(); });
}

void disable()
{
    change([](LaunchAtLoginBackend& backend) { backend.unregisterApp(); });
}

void openSystemSettings()
{
    platform::AutostartEntry::mainApp().openSystemSettings();
}

LaunchAtLoginError translate(const std::exception& error)
{
    if (const auto* platformError = dynamic_cast<const platform::LoginItemError*>(&error)) {
        // Codes count only within this domain; the same number from another one ends as failed,
        // with the error's what() text.
        if (std::strcmp(platformError->domain().c_str(), platform::LoginItemError::serviceDomain) == 0) {
            if (platformError->code() == platform::LoginItemError::codeRequiresApproval)
                return LaunchAtLoginError::requiresApproval();
            if (platformError->code() == platform::LoginItemError::codeNotFound)
                return LaunchAtLoginError::notFound();
        }
    }
    return LaunchAtLoginError::failed(error.what());
}

} // namespace ravozozerir::LaunchAtLogin
