#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/net/HttpHeaders.h"

namespace platform {

// A request as the caller builds it. The timeout is the whole exchange, in seconds;
// 60 is the default of a new request, as with the platform's URL requests.
struct HttpRequest {
    std::string method = "GET";
    std::string url;
    HttpHeaders headers;
    std::string body;
    double timeoutInterval = 60;

    std::optional<std::string> header(std::string_view name) const;
    void setHeader(std::string_view name, std::string value);
};

// The scheme of an absolute URL in lower case ("http"), or empty when there is none.
std::string urlScheme(std::string_view url);

} // namespace platform
