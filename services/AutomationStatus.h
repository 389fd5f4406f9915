#pragma once

#include <optional>
#include <string_view>

namespace ravozozerir {

// Whether this process may send an application events. Stored by its raw value.
enum class AutomationStatus {
    granted,
    denied,
    notDetermined,
};

std::string_view rawValue(AutomationStatus status);
// Exact match of a raw value; anything else gives nullopt.
std::optional<AutomationStatus> automationStatusFromRaw(std::string_view raw);

} // namespace ravozozerir
