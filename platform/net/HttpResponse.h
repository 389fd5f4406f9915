#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/net/HttpHeaders.h"

namespace platform {

// The final response of an exchange (after redirects).
struct HttpResponse {
    int status = 0;
    HttpHeaders headers;
    std::string body;

    std::optional<std::string> header(std::string_view name) const;
};

} // namespace platform
