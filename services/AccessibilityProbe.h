#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ravozozerir {

// The platform calls behind AccessibilityProbe.
class AccessibilityBackend {
public:
    struct Application {
        int processIdentifier = 0;
        std::optional<std::string> bundleIdentifier;
    };

    virtual ~AccessibilityBackend() = default;
    virtual bool isProcessTrusted() = 0;
    // May show the system's trust prompt when not trusted.
    virtual bool isProcessTrustedWithPrompt() = 0;
    virtual int processIdentifier() = 0;
    // In the workspace's order.
    virtual std::vector<Application> runningApplications() = 0;
    // Reads the role attribute of an application's accessibility element: 0, or an error code.
    virtual int copyRoleAttribute(int processIdentifier) = 0;
};

// Linux (X11) has no per-application accessibility gate: trusted, and a live read succeeds.
class LinuxAccessibilityBackend final : public AccessibilityBackend {
public:
    bool isProcessTrusted() override;
    bool isProcessTrustedWithPrompt() override;
    int processIdentifier() override;
    // Only this process is known.
    std::vector<Application> runningApplications() override;
    int copyRoleAttribute(int processIdentifier) override;
};

// Whether this process may use the accessibility interfaces, checked against a live call.
// Keeps "ravozozerir.accessibility.prompted" in the standard defaults. Main thread.
namespace AccessibilityProbe {

inline constexpr const char* promptedKey = "ravozozerir.accessibility.prompted";
// Results of the live read that count as success besides 0.
inline constexpr int attributeUnsupported = -25205;
inline constexpr int noValue = -25212;

// The Linux backend unless replaced; null puts it back. Returns the one replaced.
AccessibilityBackend& backend();
std::shared_ptr<AccessibilityBackend> setBackend(std::shared_ptr<AccessibilityBackend> backend);

bool isTrusted();
// Trusted at the time of the call; may show the trust prompt.
bool requestTrust();

} // namespace AccessibilityProbe

} // namespace ravozozerir
