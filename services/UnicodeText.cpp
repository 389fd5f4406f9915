/*
 * Repairs UTF-8 text and classifies code points by their ICU general category; the two trims hand
 * such tests to platform::trimmedIf.
 */
#include "services/UnicodeText.h"

#include <unicode/uchar.h>

#include "platform/foundation/Text.h"

namespace ravozozerir {

std::string sanitizedUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t length = platform::decodeUtf8(text, at).length;
        if (length == 0) {
            // Steps over a single byte and tries again from the next. The replacement takes three
            // bytes, so the result can outgrow the reserve: "a", 0xFF, "b" goes from 3 bytes to 5.
            out.append("\xEF\xBF\xBD");
            ++at;
        } else {
            out.append(text.substr(at, length));
            at += length;
        }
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
    // These are control characters to ICU, not separators, so the switch below would miss them.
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
    return platform::trimmedIf(text, [](char32_t c) { return c == U'\t' || u_charType(UChar32(c)) == U_SPACE_SEPARATOR; });
}

std::string_view trimmedWhitespaceAndNewlines(std::string_view text)
{
    return platform::trimmedIf(text, isWhitespaceOrNewline);
}

} // namespace ravozozerir
