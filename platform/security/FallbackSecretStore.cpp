/*
 * Puts two secret stores behind one interface, asking the service before the file. It remembers no
 * choice between calls, so an item may go to the file in one call and to the service in a later
 * one; hence add() drops the file copy after the service took the item, and remove() tries both. A
 * null service counts as notAvailable, but the file store must not be null.
 */
#include "platform/security/FallbackSecretStore.h"

namespace platform {

FallbackSecretStore::FallbackSecretStore(std::unique_ptr<LibsecretStore> service, std::unique_ptr<FileSecretStore> file)
    : m_service(std::move(service))
    , m_file(std::move(file))
{
}

SecretStore& FallbackSecretStore::system()
{
    static SecretStore* store = new FallbackSecretStore(std::make_unique<LibsecretStore>(),
                                                        std::make_unique<FileSecretStore>(FileSecretStore::defaultFolder()));
    return *store;
}

SecretReadResult FallbackSecretStore::read(std::string_view service, std::string_view account)
{
    SecretReadResult fromService{SecretStatus::notAvailable, {}};
    if (m_service) {
        fromService = m_service->read(service, account);
        if (fromService.status == SecretStatus::success)
            return fromService;
    }
    SecretReadResult fromFile = m_file->read(service, account);
    // An unavailable service says nothing about the item, so the file's answer stands. Otherwise
    // the service's status can matter: interactionNotAllowed there and itemNotFound in the file
    // gives interactionNotAllowed.
    if (fromFile.status == SecretStatus::success || fromService.status == SecretStatus::notAvailable)
        return fromFile;
    // Both missing: the file's "not found" is as good as the service's.
    return fromFile.status == SecretStatus::itemNotFound ? fromService : fromFile;
}

std::int32_t FallbackSecretStore::add(std::string_view service, std::string_view account, std::string_view bytes)
{
    if (m_service && m_service->add(service, account, bytes) == SecretStatus::success) {
        // One copy only: a stale file would come back if the service went away later.
        m_file->remove(service, account);
        return SecretStatus::success;
    }
    return m_file->add(service, account, bytes);
}

std::int32_t FallbackSecretStore::remove(std::string_view service, std::string_view account)
{
    const std::int32_t fromService = m_service ? m_service->remove(service, account) : SecretStatus::notAvailable;
    const std::int32_t fromFile = m_file->remove(service, account);
    // Statuses that do not make the removal fail; a store that is not available counts among them.
    const auto gone = [](std::int32_t status) {
        return status == SecretStatus::success || status == SecretStatus::itemNotFound
            || status == SecretStatus::notAvailable;
    };
    // Reported even if the service removed its copy, because the file may still hold the secret.
    if (!gone(fromFile))
        return fromFile;
    if (!gone(fromService))
        return fromService;
    if (fromService == SecretStatus::success || fromFile == SecretStatus::success)
        return SecretStatus::success;
    return SecretStatus::itemNotFound;
}

} // namespace platform
