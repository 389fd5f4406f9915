/*
 * Looks up response headers through findHeader, so the first match wins.
 */
#include "platform/net/HttpResponse.h"

namespace platform {

std::optional<std::string> HttpResponse::header(std::string_view name) const
{
    return findHeader(headers, name);
}

} // namespace platform
