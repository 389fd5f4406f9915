#include "services/InstallID.h"

#include <mutex>

#include "platform/crash/SignalSafe.h"
#include "platform/foundation/Text.h"
#include "services/InstallIdentity.h"
#include "services/KeychainBox.h"

namespace ravozozerir::InstallID {

namespace {

std::mutex& identityMutex()
{
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

} // namespace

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

std::string current(std::string_view bundleId, platform::SecretStore& store)
{
    std::lock_guard lock(identityMutex());
    const KeychainBox box(std::string(bundleId) + ".identity", store);
    if (auto stored = box.read("installId"); stored && platform::isValidUtf8(*stored))
        return std::move(*stored);

    std::string identifier = makeUUID();
    try {
        box.write(identifier, "installId");
    } catch (const KeychainError&) {
        // The caller still gets a valid identifier for this call.
    }
    return identifier;
}

} // namespace ravozozerir::InstallID
