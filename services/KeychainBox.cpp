/*
 * Stores, reads and removes one service's items in a borrowed secret store, which must outlive the
 * box. A failed read becomes an empty result, while failed writes and deletions throw.
 */
#include "services/KeychainBox.h"

namespace ravozozerir {

KeychainBox::KeychainBox(std::string service, platform::SecretStore& store)
    : m_service(std::move(service))
    , m_store(&store)
{
}

std::optional<std::string> KeychainBox::read(std::string_view account) const
{
    platform::SecretReadResult result = m_store->read(m_service, account);
    if (result.status != platform::SecretStatus::success)
        return std::nullopt;
    return std::move(result.bytes);
}

void KeychainBox::write(std::string_view bytes, std::string_view account) const
{
    // A missing item does not throw here, so first writes work; any other deletion failure stops
    // before add is tried.
    deleteItem(account);
    const std::int32_t status = m_store->add(m_service, account, bytes);
    if (status != platform::SecretStatus::success)
        throw KeychainError(status);
}

void KeychainBox::deleteItem(std::string_view account) const
{
    const std::int32_t status = m_store->remove(m_service, account);
    if (status != platform::SecretStatus::success && status != platform::SecretStatus::itemNotFound)
        throw KeychainError(status);
}

} // namespace ravozozerir
