/*
 * Asks the backend about the first running process of an application and maps its code to a
 * status. The three mapped codes are recorded in the given memory; when nothing runs or the code
 * is unmapped, the memory answers instead. The backend sits in a process-wide slot, created on
 * first use.
 */
#include "services/AutomationProbe.h"

#include "platform/foundation/Log.h"

namespace ravozozerir {

// Always empty, so with this backend status answers from memory alone and never reaches the
// permission question.
std::vector<int> LinuxAutomationBackend::runningProcessIdentifiers(const std::string&)
{
    return {};
}

bool LinuxAutomationBackend::canAddress(int processIdentifier)
{
    return processIdentifier > 0;
}

int LinuxAutomationBackend::determinePermission(int, std::uint32_t, std::uint32_t, bool)
{
    // errAEEventNotHandled: nothing on this desktop decides.
    return -1708;
}

namespace AutomationProbe {

namespace {

std::shared_ptr<AutomationBackend>& slot()
{
    // Never freed, so the slot outlives other statics.
    static auto* backend = new std::shared_ptr<AutomationBackend>();
    return *backend;
}

const platform::Logger& logger()
{
    static const auto* log = new platform::Logger("ravozozerir", "Permissions");
    return *log;
}

// An application with no usable entry counts as notDetermined.
AutomationStatus remembered(const AutomationGrantMemory& memory, const std::string& bundleIdentifier)
{
    return memory.status(bundleIdentifier).value_or(AutomationStatus::notDetermined);
}

} // namespace

AutomationBackend& backend()
{
    auto& current = slot();
    if (!current)
        current = std::make_shared<LinuxAutomationBackend>();
    return *current;
}

std::shared_ptr<AutomationBackend> setBackend(std::shared_ptr<AutomationBackend> replacement)
{
    // Leaves the slot empty, so a null replacement makes the next backend call create the Linux
    // one.
    auto previous = std::move(slot());
    slot() = std::move(replacement);
    return previous;
}

AutomationStatus status(const std::string& bundleIdentifier, std::uint32_t eventClass, std::uint32_t eventID,
                        bool askUserIfNeeded, AutomationGrantMemory& memory)
{
    AutomationBackend& platform = backend();
    const auto running = platform.runningProcessIdentifiers(bundleIdentifier);
    if (running.empty())
        return remembered(memory, bundleIdentifier);

    const int target = running.front();
    // This failure bypasses the memory in both directions: a remembered grant is neither returned
    // nor changed.
    if (!platform.canAddress(target)) {
        logger().error("AutomationProbe: no address for '" + bundleIdentifier + "'");
        return AutomationStatus::notDetermined;
    }

    AutomationStatus result;
    switch (platform.determinePermission(target, eventClass, eventID, askUserIfNeeded)) {
    case permitted: result = AutomationStatus::granted; break;
    case notPermitted: result = AutomationStatus::denied; break;
    case wouldRequireConsent: result = AutomationStatus::notDetermined; break;
    // Returns before the record below, so a code such as -1708 cannot overwrite an earlier answer.
    default: return remembered(memory, bundleIdentifier);
    }
    // notDetermined is recorded too: -1744 after a grant replaces the remembered "granted".
    memory.record(result, bundleIdentifier);
    return result;
}

} // namespace AutomationProbe

} // namespace ravozozerir
