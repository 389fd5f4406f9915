#pragma once

#include <string>
#include <string_view>

namespace ravozozerir {

// The random identifier of this installation, kept in the keychain under the service
// "<bundleId>.identity", account "installId".
namespace InstallID {

// The program's identifier (InstallIdentity::program): settled once per process against the
// keyring, which is never waited for; until then the file's copy. Any thread.
std::string current(std::string_view bundleId);

// A new random (version 4) UUID in canonical lower-case form.
std::string makeUUID();

} // namespace InstallID

} // namespace ravozozerir
