/*
 * Decides trust in two stages. The backend's trust flag and a stored prompted mark settle whether
 * a live role read on a running application is tried, and the code of that read is then the
 * answer. Platform calls go through one backend in a process-wide slot, which setBackend can swap.
 */
#include "services/AccessibilityProbe.h"

#include <unistd.h>

#include "platform/foundation/UserDefaults.h"

namespace ravozozerir {

bool LinuxAccessibilityBackend::isProcessTrusted()
{
    return true;
}

bool LinuxAccessibilityBackend::isProcessTrustedWithPrompt()
{
    return true;
}

int LinuxAccessibilityBackend::processIdentifier()
{
    return static_cast<int>(::getpid());
}

std::vector<AccessibilityBackend::Application> LinuxAccessibilityBackend::runningApplications()
{
    return {Application{processIdentifier(), std::nullopt}};
}

int LinuxAccessibilityBackend::copyRoleAttribute(int)
{
    return 0;
}

namespace AccessibilityProbe {

namespace {

// Allocated once and never freed, so it stays usable while other statics are destroyed.
std::shared_ptr<AccessibilityBackend>& slot()
{
    static auto* backend = new std::shared_ptr<AccessibilityBackend>();
    return *backend;
}

} // namespace

// The reference lasts only as long as something owns that backend; setBackend takes the slot's
// share away.
AccessibilityBackend& backend()
{
    auto& current = slot();
    if (!current)
        current = std::make_shared<LinuxAccessibilityBackend>();
    return *current;
}

std::shared_ptr<AccessibilityBackend> setBackend(std::shared_ptr<AccessibilityBackend> replacement)
{
    // Null when no backend was in use yet; handing that null back later restores the default.
    auto previous = std::move(slot());
    slot() = std::move(replacement);
    return previous;
}

bool isTrusted()
{
    AccessibilityBackend& platform = backend();
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    const bool trusted = platform.isProcessTrusted();
    const bool prompted = defaults.boolValue(promptedKey).value_or(false);
    // Remembers that trust once existed, so if the flag later turns false the live read still
    // decides.
    if (trusted && !prompted)
        defaults.set(promptedKey, true);
    if (!trusted && !prompted)
        return false;

    const auto applications = platform.runningApplications();
    const AccessibilityBackend::Application* target = nullptr;
    for (const auto& application : applications) {
        if (application.bundleIdentifier == std::optional<std::string>("com.apple.dock")) {
            target = &application;
            break;
        }
    }
    // Without that application, the first one that is not this process serves. The Linux list
    // holds only this process, so no target is found and the flag is the answer.
    if (!target) {
        const int own = platform.processIdentifier();
        for (const auto& application : applications) {
            if (application.processIdentifier != own) {
                target = &application;
                break;
            }
        }
    }
    if (!target)
        return platform.isProcessTrusted();

    const int result = platform.copyRoleAttribute(target->processIdentifier);
    // Any other code gives false, even when the flag said trusted.
    return result == 0 || result == attributeUnsupported || result == noValue;
}

bool requestTrust()
{
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    if (!defaults.boolValue(promptedKey).value_or(false))
        defaults.set(promptedKey, true);
    return backend().isProcessTrustedWithPrompt();
}

} // namespace AccessibilityProbe

} // namespace ravozozerir
