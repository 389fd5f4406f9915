#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ravozozerir {

// Replaces every ill-formed UTF-8 sequence with U+FFFD (the decoding of platform/foundation/Text).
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
