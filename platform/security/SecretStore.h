#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Status codes of the secret stores, fixed so that callers and logs can tell them apart.
// The values are those of the keychain the library was first written against.
namespace SecretStatus {
inline constexpr std::int32_t success = 0;
// No item for (service, account).
inline constexpr std::int32_t itemNotFound = -25300;
// No store answered: no session bus, no Secret Service, a D-Bus error or a call that ran
// past its time bound.
inline constexpr std::int32_t notAvailable = -25291;
// The item or its collection is locked and opening it would need a prompt.
inline constexpr std::int32_t interactionNotAllowed = -25308;
// A service or account name the store cannot hold (too long for a file name).
inline constexpr std::int32_t invalidParameter = -50;
// The file store failed to read, write or delete.
inline constexpr std::int32_t ioError = -36;
} // namespace SecretStatus

struct SecretReadResult {
    std::int32_t status = SecretStatus::itemNotFound;
    std::string bytes;
};

// Items of raw bytes addressed by (service, account). Thread-safe.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    virtual SecretReadResult read(std::string_view service, std::string_view account) = 0;
    // Stores bytes, replacing an item of the same address.
    virtual std::int32_t add(std::string_view service, std::string_view account, std::string_view bytes) = 0;
    // success or itemNotFound when there is nothing left of the address.
    virtual std::int32_t remove(std::string_view service, std::string_view account) = 0;
};

} // namespace platform
