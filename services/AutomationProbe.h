#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "services/AutomationGrantMemory.h"
#include "services/AutomationStatus.h"

namespace ravozozerir {

// The platform calls behind AutomationProbe.
class AutomationBackend {
public:
    virtual ~AutomationBackend() = default;
    // The running applications with that identifier, in the workspace's order.
    virtual std::vector<int> runningProcessIdentifiers(const std::string& bundleIdentifier) = 0;
    // Whether an event address for the process can be made.
    virtual bool canAddress(int processIdentifier) = 0;
    // 0 granted, -1743 not permitted, -1744 would need consent, anything else unexpected.
    virtual int determinePermission(int processIdentifier, std::uint32_t eventClass, std::uint32_t eventID,
                                    bool askUserIfNeeded) = 0;
};

// Linux desktops have no inter-application event permission: no target is known by
// identifier unless a lookup is given, and every question answers an unmapped code.
class LinuxAutomationBackend final : public AutomationBackend {
public:
    std::vector<int> runningProcessIdentifiers(const std::string& bundleIdentifier) override;
    bool canAddress(int processIdentifier) override;
    int determinePermission(int processIdentifier, std::uint32_t eventClass, std::uint32_t eventID,
                            bool askUserIfNeeded) override;
};

// Whether this process may send another application events; the last definite answer is
// remembered and given while the target does not run. Logs under "ravozozerir"/"Permissions".
namespace AutomationProbe {

inline constexpr int permitted = 0;
inline constexpr int notPermitted = -1743;
inline constexpr int wouldRequireConsent = -1744;

// A four-character event code.
constexpr std::uint32_t fourCharCode(const char (&code)[5])
{
    return (std::uint32_t(std::uint8_t(code[0])) << 24) | (std::uint32_t(std::uint8_t(code[1])) << 16) |
           (std::uint32_t(std::uint8_t(code[2])) << 8) | std::uint32_t(std::uint8_t(code[3]));
}

AutomationBackend& backend();
std::shared_ptr<AutomationBackend> setBackend(std::shared_ptr<AutomationBackend> backend);

AutomationStatus status(const std::string& bundleIdentifier, std::uint32_t eventClass, std::uint32_t eventID,
                        bool askUserIfNeeded, AutomationGrantMemory& memory);

} // namespace AutomationProbe

} // namespace ravozozerir
