// Response header lines come from any server the client reaches. The parser must never
// crash, must keep only well-formed fields, and must stop at its byte cap.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/net/HttpHeaderParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    platform::HttpHeaderParser parser(4096);
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        const std::string_view line = rest.substr(0, end == std::string_view::npos ? rest.size() : end + 1);
        rest.remove_prefix(line.size());
        if (!parser.feed(line))
            break;
    }
    std::size_t bytes = 0;
    for (const auto& [name, value] : parser.headers()) {
        if (name.empty() || name.find_first_of(":\r\n \t") != std::string_view::npos)
            std::abort();
        if (value.find_first_of("\r\n") != std::string_view::npos)
            std::abort();
        if (!value.empty() && (value.front() == ' ' || value.back() == ' '))
            std::abort();
        bytes += name.size() + value.size();
    }
    if (bytes > 4096)
        std::abort();
    if (const auto status = parser.status(); status && (*status < 0 || *status > 999))
        std::abort();
    return 0;
}
