#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/net/HttpHeaders.h"

namespace platform {

// Collects the header fields of a response from the raw lines a transport hands over,
// one line at a time. A status line ("HTTP/...") starts a new response, so after
// redirects only the last response's fields remain. Lines that are not "name: value"
// are ignored, and so are obsolete folded continuations and fields carrying a bare CR or NUL.
class HttpHeaderParser {
public:
    explicit HttpHeaderParser(std::size_t maxBytes = 64 * 1024);

    // False once the fields of one response exceed the byte cap (the exchange should end).
    bool feed(std::string_view line);

    const HttpHeaders& headers() const { return m_headers; }
    std::optional<int> status() const { return m_status; }

private:
    HttpHeaders m_headers;
    std::optional<int> m_status;
    std::size_t m_bytes = 0;
    std::size_t m_maxBytes;
};

} // namespace platform
