/*
 * Makes lower-case UUID text and passes requests for the current identifier to the program-wide
 * InstallIdentity of the bundle.
 */
#include "services/InstallID.h"

#include "platform/crash/SignalSafe.h"
#include "services/InstallIdentity.h"

namespace ravozozerir::InstallID {

std::string makeUUID()
{
    char text[37];
    platform::SignalSafe::randomUUID(text, false);
    return std::string(text, 36);
}

std::string current(std::string_view bundleId)
{
    return InstallIdentity::program(std::string(bundleId)).current();
}

} // namespace ravozozerir::InstallID
