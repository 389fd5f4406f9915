#include "services/AppVersion.h"

#include <charconv>
#include <cstdint>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Text.h"
#include "services/UnicodeText.h"

namespace ravozozerir::AppVersion {

namespace {

// The longest prefix of Unicode numbers, read as a signed 64-bit decimal. Numbers that
// are not ASCII digits, and values beyond 64 bits, give 0.
std::optional<std::int64_t> component(std::string_view piece)
{
    std::size_t at = 0;
    while (at < piece.size()) {
        const platform::Utf8Decoded decoded = platform::decodeUtf8(piece, at);
        if (decoded.length == 0 || !isUnicodeNumber(decoded.codePoint))
            break;
        at += decoded.length;
    }
    // No leading number at all, as in "x" or "-1", is kept apart from a number that reads as 0,
    // because normalize treats the two differently in the first piece.
    if (at == 0)
        return std::nullopt;
    const std::string_view digits = piece.substr(0, at);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Also catches a partial read, where an ASCII digit is followed by a number from another
    // script.
    if (error != std::errc() || end != digits.data() + digits.size())
        return 0;
    return value;
}

} // namespace

std::string normalize(std::optional<std::string_view> text)
{
    if (!text)
        return std::string(fallback);
    const std::string_view trimmed = trimmedSpaceSeparators(*text);
    if (trimmed.empty())
        return std::string(fallback);

    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start <= trimmed.size() && pieces.size() < 3) {
        const std::size_t dot = trimmed.find('.', start);
        const std::size_t end = dot == std::string_view::npos ? trimmed.size() : dot;
        // Empty pieces are skipped and do not count towards the three, so "1..2" gives "1.2.0".
        if (end > start)
            pieces.push_back(trimmed.substr(start, end - start));
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    if (pieces.empty())
        return std::string(fallback);

    std::optional<std::int64_t> parts[3];
    for (std::size_t i = 0; i < pieces.size(); ++i)
        parts[i] = component(pieces[i]);
    // Only the first piece can reject the text: "v2.0" gives the fallback, while an unreadable or
    // absent second or third piece becomes 0.
    if (!parts[0])
        return std::string(fallback);

    return std::to_string(*parts[0]) + "." + std::to_string(parts[1].value_or(0)) + "."
        + std::to_string(parts[2].value_or(0));
}

std::string current()
{
    const auto version = platform::Bundle::main().infoString("CFBundleShortVersionString");
    if (!version)
        return normalize(std::nullopt);
    return normalize(std::string_view(*version));
}

} // namespace ravozozerir::AppVersion
