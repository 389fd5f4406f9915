/*
 * Appends JSON strings and numbers to a caller's buffer. A value that is refused leaves the buffer
 * as it was, because the checks come before the first append.
 */
#include "services/JsonText.h"

#include <charconv>
#include <cmath>

#include "platform/foundation/Text.h"

namespace ravozozerir::JsonText {

bool appendString(std::string& out, std::string_view text)
{
    if (!platform::isValidUtf8(text))
        return false;
    static constexpr char hex[] = "0123456789abcdef";
    out.reserve(out.size() + text.size() + 2);
    out += '"';
    for (const char ch : text) {
        // Where char is signed, a UTF-8 byte above 0x7f would be negative and pass for a control
        // character below.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 15];
            } else {
                out += ch;
            }
        }
    }
    out += '"';
    return true;
}

void appendInteger(std::string& out, std::int64_t value)
{
    // The longest value, -9223372036854775808, takes 20 characters, so the conversion cannot run
    // out of room.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

bool appendDouble(std::string& out, double value)
{
    if (!std::isfinite(value))
        return false;
    char buffer[32];
    // Without a format or precision to_chars picks the shortest exact text, whatever the locale:
    // 0.1 gives 0.1.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (result.ec != std::errc())
        return false;
    out.append(buffer, result.ptr);
    return true;
}

} // namespace ravozozerir::JsonText
