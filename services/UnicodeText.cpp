#include "services/UnicodeText.h"

#include <unicode/uchar.h>

namespace ravozozerir {

namespace {

constexpr char32_t invalid = 0xFFFFFFFF;

bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

template<typename Keep>
std::string_view trimmed(std::string_view text, Keep trimmable)
{
    // Leading: decode forward.
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t at = start;
        bool ok = true;
        const char32_t c = decodeUtf8(text, at, ok);
        if (!ok || !trimmable(c))
            break;
        start = at;
    }
    // Trailing: step back to the start of the last code point.
    std::size_t end = text.size();
    while (end > start) {
        std::size_t begin = end - 1;
        while (begin > start && isContinuation(static_cast<unsigned char>(text[begin])) && end - begin < 4)
            --begin;
        std::size_t at = begin;
        bool ok = true;
        const char32_t c = decodeUtf8(text, at, ok);
        if (!ok || at != end || !trimmable(c))
            break;
        end = begin;
    }
    return text.substr(start, end - start);
}

} // namespace

char32_t decodeUtf8(std::string_view text, std::size_t& at, bool& ok)
{
    ok = false;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        ++at;
        ok = true;
        return lead;
    }
    int length = 0;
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
        ++at;
        return invalid;
    }
    if (at + std::size_t(length) > text.size()) {
        ++at;
        return invalid;
    }
    for (int i = 1; i < length; ++i) {
        const unsigned char next = byte(at + std::size_t(i));
        if (!isContinuation(next)) {
            ++at;
            return invalid;
        }
        c = (c << 6) | (next & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++at;
        return invalid;
    }
    at += std::size_t(length);
    ok = true;
    return c;
}

bool isValidUtf8(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size()) {
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            ++at;
            continue;
        }
        bool ok = true;
        decodeUtf8(text, at, ok);
        if (!ok)
            return false;
    }
    return true;
}

std::string sanitizedUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t begin = at;
        bool ok = true;
        decodeUtf8(text, at, ok);
        if (ok)
            out.append(text.substr(begin, at - begin));
        else
            out.append("\xEF\xBF\xBD");
    }
    return out;
}

bool isUnicodeNumber(char32_t c)
{
    switch (u_charType(UChar32(c))) {
    case U_DECIMAL_DIGIT_NUMBER:
    case U_LETTER_NUMBER:
    case U_OTHER_NUMBER:
        return true;
    default:
        return false;
    }
}

bool isWhitespaceOrNewline(char32_t c)
{
    if ((c >= 0x09 && c <= 0x0D) || c == 0x85)
        return true;
    switch (u_charType(UChar32(c))) {
    case U_SPACE_SEPARATOR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
        return true;
    default:
        return false;
    }
}

std::string_view trimmedSpaceSeparators(std::string_view text)
{
    return trimmed(text, [](char32_t c) { return c == U'\t' || u_charType(UChar32(c)) == U_SPACE_SEPARATOR; });
}

std::string_view trimmedWhitespaceAndNewlines(std::string_view text)
{
    return trimmed(text, isWhitespaceOrNewline);
}

} // namespace ravozozerir
