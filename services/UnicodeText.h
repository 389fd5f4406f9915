#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ravozozerir {

// Strict UTF-8 (no overlongs, no surrogates, nothing above U+10FFFF).
bool isValidUtf8(std::string_view text);
// Decodes the code point at text[at], advancing at; an ill-formed sequence gives -1
// and advances by one byte.
char32_t decodeUtf8(std::string_view text, std::size_t& at, bool& ok);
// Replaces every ill-formed sequence with U+FFFD.
std::string sanitizedUtf8(std::string_view text);

// Unicode general categories Nd, Nl and No.
bool isUnicodeNumber(char32_t c);
// Zs, Zl, Zp, tab..carriage return and U+0085: white space and line breaks.
bool isWhitespaceOrNewline(char32_t c);

// Trims Zs and the tab at both ends; line breaks stay.
std::string_view trimmedSpaceSeparators(std::string_view text);
// Trims white space and line breaks at both ends.
std::string_view trimmedWhitespaceAndNewlines(std::string_view text);

} // namespace ravozozerir
