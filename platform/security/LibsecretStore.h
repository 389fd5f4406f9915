#pragma once

#include "platform/security/SecretStore.h"

namespace platform {

// The Secret Service (gnome-keyring, KeePassXC...) through libsecret's binary items,
// attributes "service" and "account". Used only while the service answers with an
// unlocked default collection: nothing here ever asks for a prompt. Every call blocks its
// caller until the service answers or the time bound passes (a service that D-Bus starts
// on demand may never answer), so a program asks it only off its main thread, on the pool
// for calls that may hang; the main loop keeps the bound, and quitting cancels the call.
class LibsecretStore final : public SecretStore {
public:
    explicit LibsecretStore(double callTimeoutSeconds = 3.0);

    // A session bus is set, the service answers, and its default collection exists and is unlocked.
    bool isUsable();

    SecretReadResult read(std::string_view service, std::string_view account) override;
    std::int32_t add(std::string_view service, std::string_view account, std::string_view bytes) override;
    std::int32_t remove(std::string_view service, std::string_view account) override;

private:
    double m_timeout;
};

} // namespace platform
