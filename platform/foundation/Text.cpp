/*
 * Checks UTF-8 strictly and builds the text helpers that rest on that check. decodeUtf8 answers
 * length 0 for an ill-formed sequence, and its callers part ways there: isValidUtf8 fails the
 * whole text, while quotedForLog escapes a single byte and carries on with the next one.
 */
#include "platform/foundation/Text.h"

#include <cstdio>

namespace platform {

Utf8Decoded decodeUtf8(std::string_view text, std::size_t at) noexcept
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return {lead, 1};
    std::size_t length = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        c = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        c = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        c = lead & 0x07;
        minimum = 0x10000;
    } else {
        return {};
    }
    // size() - at cannot wrap, since at < text.size(). A sequence cut off by the end stops here,
    // before the loop would read past it.
    if (length > text.size() - at)
        return {};
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(at + i);
        if ((next & 0xC0) != 0x80)
            return {};
        c = (c << 6) | (next & 0x3F);
    }
    // The bytes C0 80 fit the two-byte pattern but give c = 0, below the minimum 0x80, so the
    // overlong form is refused.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return {};
    return {c, length};
}

bool isValidUtf8(std::string_view text) noexcept
{
    std::size_t at = 0;
    while (at < text.size()) {
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            ++at;
            continue;
        }
        const std::size_t length = decodeUtf8(text, at).length;
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

std::string asciiLowercased(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

std::string quotedForLog(std::string_view text, std::size_t maxBytes)
{
    std::string out = "\"";
    std::size_t at = 0;
    const auto hex = [&out](unsigned char byte) {
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
        out += escaped;
    };
    while (at < text.size()) {
        const auto byte = static_cast<unsigned char>(text[at]);
        const std::size_t length = byte < 0x80 ? 1 : decodeUtf8(text, at).length;
        // An ill-formed byte counts as one, or the loop would stand still on it.
        const std::size_t taken = length == 0 ? 1 : length;
        // maxBytes counts bytes of text, not of output: 0x1b uses one of them though its escape
        // takes four characters.
        if (at + taken > maxBytes)
            break;
        if (length == 0)
            hex(byte);
        else if (byte == '"' || byte == '\\')
            out += {'\\', char(byte)};
        else if (byte == '\n')
            out += "\\n";
        else if (byte < 0x20 || byte == 0x7f)
            hex(byte);
        else
            out.append(text.substr(at, length));
        at += taken;
    }
    out += '"';
    if (at < text.size())
        out += "... (" + std::to_string(text.size() - at) + " more bytes)";
    return out;
}

} // namespace platform
