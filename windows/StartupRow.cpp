/*
 * Picks the row's source: a pending choice, even one that is off, hides the service's state
 * entirely.
 */
#include "windows/StartupRow.h"

namespace nulva {

StartupRow startupRow(std::optional<bool> pendingIsOn, bool isEnabled, bool needsApproval,
                      const std::optional<std::string>& message)
{
    if (pendingIsOn)
        return {*pendingIsOn, std::nullopt, false};
    return {isEnabled, message, needsApproval};
}

} // namespace nulva
