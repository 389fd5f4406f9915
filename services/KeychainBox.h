#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/security/SecretStore.h"
#include "services/KeychainError.h"

namespace ravozozerir {

// Generic-password items of one service, each addressed by an account and holding raw bytes.
class KeychainBox {
public:
    KeychainBox(std::string service, platform::SecretStore& store);

    const std::string& service() const { return m_service; }

    // The bytes on success; nothing for any other status. Never throws.
    std::optional<std::string> read(std::string_view account) const;
    // Deletes, then adds. Throws KeychainError with the failing status.
    void write(std::string_view bytes, std::string_view account) const;
    // Success and "not found" both succeed; any other status throws KeychainError.
    void deleteItem(std::string_view account) const;

private:
    std::string m_service;
    platform::SecretStore* m_store;
};

} // namespace ravozozerir
