/*
 * Compares, finds and replaces header fields in a plain vector, folding only ASCII letters so that
 * the locale plays no part.
 */
#include "platform/net/HttpHeaders.h"

#include <algorithm>

namespace platform {

namespace {

char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

} // namespace

bool headerNameEquals(std::string_view a, std::string_view b)
{
    // The size test must come first, as std::equal reads b for the full length of a.
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

std::optional<std::string> findHeader(const HttpHeaders& headers, std::string_view name)
{
    // With repeated fields, the first to arrive wins.
    for (const auto& [key, value] : headers) {
        if (headerNameEquals(key, name))
            return value;
    }
    return std::nullopt;
}

void replaceHeader(HttpHeaders& headers, std::string_view name, std::string value)
{
    std::erase_if(headers, [&](const auto& field) { return headerNameEquals(field.first, name); });
    headers.emplace_back(std::string(name), std::move(value));
}

} // namespace platform
