#pragma once

#include <memory>

#include "platform/security/FileSecretStore.h"
#include "platform/security/LibsecretStore.h"

namespace platform {

// The Secret Service when it is usable, the file store otherwise. Reads try the service,
// then the file; removal clears both; a write the service refuses goes to the file, so an
// item stays stable on machines without a usable service.
class FallbackSecretStore final : public SecretStore {
public:
    FallbackSecretStore(std::unique_ptr<LibsecretStore> service, std::unique_ptr<FileSecretStore> file);

    // The process-wide store over the session's service and the default folder. Never destroyed.
    static SecretStore& system();

    SecretReadResult read(std::string_view service, std::string_view account) override;
    std::int32_t add(std::string_view service, std::string_view account, std::string_view bytes) override;
    std::int32_t remove(std::string_view service, std::string_view account) override;

private:
    std::unique_ptr<LibsecretStore> m_service;
    std::unique_ptr<FileSecretStore> m_file;
};

} // namespace platform
