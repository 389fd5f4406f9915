#pragma once

#include <string>
#include <string_view>

#include "platform/security/SecretStore.h"

namespace ravozozerir {

// The random identifier of this installation, kept in the keychain under the service
// "<bundleId>.identity", account "installId".
namespace InstallID {

// The program's identifier (InstallIdentity::program): settled once per process against the
// keyring, which is never waited for; until then the file's copy. Any thread.
std::string current(std::string_view bundleId);
// In one store: the stored text, unchanged; otherwise a new lower-case v4 UUID, stored
// (errors discarded) and returned. Serialised within the process, so two first calls at once
// cannot mint two identifiers. Not for signal handlers: the store may talk to D-Bus.
std::string current(std::string_view bundleId, platform::SecretStore& store);

// A new random (version 4) UUID in canonical lower-case form.
std::string makeUUID();

} // namespace InstallID

} // namespace ravozozerir
