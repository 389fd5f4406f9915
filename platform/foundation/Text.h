#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// One code point of strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
struct Utf8Decoded {
    char32_t codePoint = 0;
    std::size_t length = 0; // in bytes; 0 when the sequence is ill-formed
};

// Decodes the sequence that starts at text[at] (at < text.size()).
// Async-signal-safe: the crash handler escapes its strings with it, so it must never
// allocate, lock or set errno.
Utf8Decoded decodeUtf8(std::string_view text, std::size_t at) noexcept;
bool isValidUtf8(std::string_view text) noexcept;

// Outside input (a file's text, a link, a bus argument) as a log line may show it: in double
// quotes, at most maxBytes of it, quotes, backslashes, control characters and bytes that are
// not UTF-8 escaped (\" \\ \n \x1b \xff); a longer text is cut at a code point and says how
// many bytes were left out. One hostile file must not make one enormous journal line.
std::string quotedForLog(std::string_view text, std::size_t maxBytes = 200);

// text without the code points that trim accepts at either end. Trimming stops at an
// ill-formed sequence.
template<typename Predicate>
std::string_view trimmedIf(std::string_view text, Predicate trim)
{
    std::size_t start = 0;
    while (start < text.size()) {
        const Utf8Decoded decoded = decodeUtf8(text, start);
        if (decoded.length == 0 || !trim(decoded.codePoint))
            break;
        start += decoded.length;
    }
    std::size_t end = text.size();
    while (end > start) {
        // Step back to the start of the last code point.
        std::size_t begin = end - 1;
        while (begin > start && (static_cast<unsigned char>(text[begin]) & 0xC0) == 0x80 && end - begin < 4)
            --begin;
        const Utf8Decoded decoded = decodeUtf8(text, begin);
        if (decoded.length == 0 || begin + decoded.length != end || !trim(decoded.codePoint))
            break;
        end = begin;
    }
    return text.substr(start, end - start);
}

// White space as isspace knows it in the C locale.
inline constexpr std::string_view asciiWhitespace = " \t\n\v\f\r";

// text without the given ASCII characters at either end.
inline std::string_view trimmed(std::string_view text, std::string_view characters = asciiWhitespace)
{
    return trimmedIf(text, [characters](char32_t c) { return c < 0x80 && characters.find(char(c)) != std::string_view::npos; });
}

// text with A to Z made lower case; every other byte, UTF-8 included, as it is.
std::string asciiLowercased(std::string_view text);

} // namespace platform
