#pragma once

#include "platform/security/SecretStore.h"

namespace platform {

// The Secret Service (gnome-keyring, KeePassXC...) through libsecret's binary items,
// attributes "service" and "account". Used only while the service answers with an
// unlocked default collection: nothing here ever asks for a prompt. Every D-Bus call is
// cancelled after a few seconds, so a hung service cannot stall the caller.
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
