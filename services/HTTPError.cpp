/*
 * Builds the client's errors through named factories, which set the code to 0 for the kinds that
 * carry none, and gives each kind a fixed message.
 */
#include "services/HTTPError.h"

namespace ravozozerir {

HTTPError::HTTPError(Kind kind, int code)
    : m_kind(kind)
    , m_code(code)
{
}

HTTPError HTTPError::status(int code)
{
    return HTTPError(Kind::status, code);
}

HTTPError HTTPError::transport()
{
    return HTTPError(Kind::transport, 0);
}

HTTPError HTTPError::invalidResponse()
{
    return HTTPError(Kind::invalidResponse, 0);
}

bool HTTPError::operator==(const HTTPError& other) const
{
    // The code counts only for status: status(404) differs from status(500), but two transport
    // errors are equal.
    return m_kind == other.m_kind && (m_kind != Kind::status || m_code == other.m_code);
}

const char* HTTPError::what() const noexcept
{
    switch (m_kind) {
    case Kind::status:
        return "the server answered with an unexpected status";
    case Kind::transport:
        return "the request did not complete";
    case Kind::invalidResponse:
        return "the response is not an HTTP response";
    }
    return "HTTP error";
}

} // namespace ravozozerir
