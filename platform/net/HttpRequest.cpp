/*
 * Gives requests access to their header fields through the shared helpers and extracts a URL's
 * scheme.
 */
#include "platform/net/HttpRequest.h"

namespace platform {

std::optional<std::string> HttpRequest::header(std::string_view name) const
{
    return findHeader(headers, name);
}

void HttpRequest::setHeader(std::string_view name, std::string value)
{
    replaceHeader(headers, name, std::move(value));
}

std::string urlScheme(std::string_view url)
{
    // RFC 3986: ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":"
    std::string scheme;
    for (std::size_t i = 0; i < url.size(); ++i) {
        const char c = url[i];
        if (c == ':')
            return i == 0 ? std::string() : scheme;
        const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!alpha && !(i > 0 && other))
            return {};
        scheme += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    return {};
}

} // namespace platform
