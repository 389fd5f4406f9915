/*
 * Turns raw header lines into name and value pairs under a byte cap. feed strips the line ending,
 * lets a status line reset the fields, the count and the status, and otherwise charges the line to
 * the cap before deciding whether to keep it. Malformed lines are skipped with a true result, so
 * only the cap can end an exchange.
 */
#include "platform/net/HttpHeaderParser.h"

#include "platform/foundation/Text.h"

namespace platform {

namespace {

bool isTokenChar(unsigned char c)
{
    // RFC 9110 tchar
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return true;
    switch (c) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+':
    case '-': case '.': case '^': case '_': case '`': case '|': case '~':
        return true;
    default:
        return false;
    }
}

std::optional<int> parseStatusLine(std::string_view line)
{
    // "HTTP/1.1 200 OK", "HTTP/2 304"
    const auto space = line.find(' ');
    if (space == std::string_view::npos)
        return std::nullopt;
    // For "HTTP/1.1 200 OK" the rest is "200 OK" and the code grows 2, 20, 200. "HTTP/2 2000"
    // yields nothing, since a fourth character must be a space.
    std::string_view rest = line.substr(space + 1);
    if (rest.size() < 3)
        return std::nullopt;
    int code = 0;
    for (int i = 0; i < 3; ++i) {
        if (rest[i] < '0' || rest[i] > '9')
            return std::nullopt;
        code = code * 10 + (rest[i] - '0');
    }
    if (rest.size() > 3 && rest[3] != ' ')
        return std::nullopt;
    return code;
}

} // namespace

HttpHeaderParser::HttpHeaderParser(std::size_t maxBytes)
    : m_maxBytes(maxBytes)
{
}

bool HttpHeaderParser::feed(std::string_view line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);

    if (line.starts_with("HTTP/")) {
        m_headers.clear();
        m_bytes = 0;
        m_status = parseStatusLine(line);
        return true;
    }

    // Ignored lines count too, line endings do not. Once over the cap, feed keeps returning false
    // until the next status line.
    m_bytes += line.size();
    if (m_bytes > m_maxBytes)
        return false;
    if (line.empty() || line.front() == ' ' || line.front() == '\t')
        return true;
    // A bare CR or a NUL inside a field would travel on into later requests (an ETag sent
    // back as If-None-Match): such a field is dropped.
    if (line.find_first_of(std::string_view("\r\0", 2)) != std::string_view::npos)
        return true;

    const auto colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return true;
    const std::string_view name = line.substr(0, colon);
    // A space before the colon is no token character, so "Name : x" is dropped whole.
    for (unsigned char c : name) {
        if (!isTokenChar(c))
            return true;
    }
    m_headers.emplace_back(std::string(name), std::string(trimmed(line.substr(colon + 1), " \t")));
    return true;
}

} // namespace platform
