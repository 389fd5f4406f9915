/*
 * Builds the text once, so what() returns a pointer into the error itself.
 */
#include "services/KeychainError.h"

namespace ravozozerir {

KeychainError::KeychainError(std::int32_t osStatus)
    : m_status(osStatus)
    , m_text("keychain status " + std::to_string(osStatus))
{
}

} // namespace ravozozerir
