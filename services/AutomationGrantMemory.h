#pragma once

#include <optional>
#include <string>

#include "services/AutomationStatus.h"

namespace platform {
class UserDefaults;
}

namespace ravozozerir {

// The last definite automation answer per application.
class AutomationGrantMemory {
public:
    virtual ~AutomationGrantMemory() = default;
    virtual std::optional<AutomationStatus> status(const std::string& bundleIdentifier) const = 0;
    virtual void record(AutomationStatus status, const std::string& bundleIdentifier) = 0;
};

// One dictionary in a defaults store under key, bundle identifier to raw status, kept as
// JSON bytes. A stored value of another shape, or one non-string value in it, reads as
// nothing remembered and is replaced by the next record.
class UserDefaultsAutomationGrantMemory final : public AutomationGrantMemory {
public:
    UserDefaultsAutomationGrantMemory(platform::UserDefaults& defaults, std::string key);

    std::optional<AutomationStatus> status(const std::string& bundleIdentifier) const override;
    // Writes nothing when the same status is already remembered.
    void record(AutomationStatus status, const std::string& bundleIdentifier) override;

private:
    platform::UserDefaults& m_defaults;
    std::string m_key;
};

} // namespace ravozozerir
