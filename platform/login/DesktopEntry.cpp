/*
 * Reads desktop entry files into groups of raw key and value strings, and converts values to and
 * from their escaped forms. One line reader serves both the strict and the lenient parse; the
 * chosen mode stays with the entry and later decides how unknown escapes are treated. Values are
 * stored as written, and escapes are resolved only when a caller asks for them. An Exec value has
 * two layers, string escapes outside and argument quoting inside: splitExec removes them in that
 * order, and quoteExecArgument adds them in reverse.
 */
#include "platform/login/DesktopEntry.h"

#include <algorithm>

#include "platform/foundation/Text.h"

namespace platform {

namespace {

constexpr std::string_view mainGroup = "Desktop Entry";

// Plain ASCII ranges, so the result does not depend on the process locale.
bool isKeyCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// Key, optionally followed by a locale in brackets ("Name[de_DE@euro]").
bool isValidKey(std::string_view key)
{
    // Without a bracket, substr takes the whole key as the name. A key that starts with a bracket
    // has an empty name and is refused.
    const auto bracket = key.find('[');
    const std::string_view name = key.substr(0, bracket);
    if (name.empty() || !std::all_of(name.begin(), name.end(), isKeyCharacter))
        return false;
    if (bracket == std::string_view::npos)
        return true;
    const std::string_view locale = key.substr(bracket);
    // The size test refuses empty brackets, and the search refuses further ones inside, as in
    // Name[a][b].
    return locale.size() > 2 && locale.back() == ']' &&
           locale.substr(1, locale.size() - 2).find_first_of("[]") == std::string_view::npos;
}

// How unescapeString treats a backslash that does not begin one of the string escapes.
enum class Escapes {
    // Only the string-level escapes.
    strict,
    // An Exec value may also carry the Exec-level escapes of quoted arguments written with a
    // single backslash: kept for the next level.
    exec,
    // Anything unknown kept as written, a lone backslash at the end too.
    keep,
};

// Resolves the string level in one pass, so a character produced by an escape is never read as the
// start of another. In exec mode, both \$ and \\$ come out as \$, which lets splitExec accept
// either spelling.
std::optional<std::string> unescapeString(std::string_view value, Escapes escapes)
{
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            out += value[i];
            continue;
        }
        // Steps onto the character after the backslash; reaching the end means that the backslash
        // stands alone.
        if (++i == value.size()) {
            if (escapes != Escapes::keep)
                return std::nullopt;
            out += '\\';
            break;
        }
        switch (value[i]) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '\\': out += '\\'; break;
        case '"':
        case '`':
        case '$':
            if (escapes == Escapes::strict)
                return std::nullopt;
            // The backslash is put back, because the quoting level has still to consume it.
            out += '\\';
            out += value[i];
            break;
        default:
            if (escapes != Escapes::keep)
                return std::nullopt;
            out += '\\';
            out += value[i];
        }
    }
    return out;
}

// Characters that make quoteExecArgument put an argument in quotes. The percent sign is not among
// them: it is doubled instead, quoted or not.
bool isReservedInExec(char c)
{
    static constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";
    return reserved.find(c) != std::string_view::npos;
}

} // namespace

std::optional<DesktopEntry> DesktopEntry::parse(std::string_view text)
{
    return read(text, false);
}

std::optional<DesktopEntry> DesktopEntry::parseLenient(std::string_view text)
{
    return read(text, true);
}

// Goes through the text line by line, with group pointing at the section that receives the keys. A
// single bad line rejects the whole text in either mode; lenient only relaxes the size, the order
// of groups and repeats.
std::optional<DesktopEntry> DesktopEntry::read(std::string_view text, bool lenient)
{
    if (text.size() > (lenient ? maxLenientBytes : maxBytes) || text.find('\0') != std::string_view::npos ||
        !isValidUtf8(text))
        return std::nullopt;

    DesktopEntry entry;
    entry.m_lenient = lenient;
    Group* group = nullptr;
    bool first = true;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        // For a last line without a newline, this moves past the end and stops the loop.
        start = end + 1;
        // Accepts files with CRLF line ends.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const std::string_view content = trimmed(line, " \t");
        if (content.empty() || content.front() == '#')
            continue;
        if (content.front() == '[') {
            // The size test refuses empty brackets, which would name no group.
            if (content.back() != ']' || content.size() < 3)
                return std::nullopt;
            const std::string name(content.substr(1, content.size() - 2));
            if (name.find_first_of("[]") != std::string::npos || std::any_of(name.begin(), name.end(), [](char c) {
                    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
                }))
                return std::nullopt;
            // Only the first header is tested; later groups may have other names.
            if (first && name != mainGroup && !lenient)
                return std::nullopt;
            first = false;
            auto [it, inserted] = entry.m_groups.try_emplace(name);
            if (!inserted && !lenient)
                return std::nullopt;
            // Map nodes do not move on insertion, so the pointer stays good. For a repeated group
            // in lenient mode, it leads back to the existing one, and new keys join the old.
            group = &it->second;
            continue;
        }
        // Splits at the first equals sign, so Exec=app --x=1 gives the value app --x=1.
        const auto equals = content.find('=');
        if (!group || equals == std::string_view::npos)
            return std::nullopt;
        const std::string_view key = trimmed(content.substr(0, equals), " \t");
        if (!isValidKey(key))
            return std::nullopt;
        const std::string_view value = trimmed(content.substr(equals + 1), " \t");
        // Assignment lets the last value win, while the strict branch fails when the key is
        // already there.
        if (lenient)
            (*group)[std::string(key)] = std::string(value);
        else if (!group->try_emplace(std::string(key), std::string(value)).second)
            return std::nullopt;
    }
    // Still needed after the loop: empty text passes it in both modes, and a lenient file may hold
    // only other groups.
    if (entry.m_groups.find(std::string(mainGroup)) == entry.m_groups.end())
        return std::nullopt;
    return entry;
}

std::optional<std::string> DesktopEntry::value(const std::string& key) const
{
    const auto group = m_groups.find(std::string(mainGroup));
    if (group == m_groups.end())
        return std::nullopt;
    const auto it = group->second.find(key);
    if (it == group->second.end())
        return std::nullopt;
    return it->second;
}

std::optional<std::string> DesktopEntry::stringValue(const std::string& key) const
{
    const auto raw = value(key);
    if (!raw)
        return std::nullopt;
    // The mode of the parse decides here: a strict entry gives nullopt for a bad escape, a lenient
    // one keeps it.
    return unescapeString(*raw, m_lenient ? Escapes::keep : Escapes::strict);
}

// Cuts the locale into parts, then tries the keys from most to least specific. For
// de_DE.UTF-8@euro these are de_DE@euro, de_DE, de@euro and de; for ja, only ja. A translation
// that is present but empty still counts as found.
std::optional<std::string> DesktopEntry::localizedValue(const std::string& key, std::string_view locale) const
{
    // lang_COUNTRY.ENCODING@MODIFIER: the encoding plays no part.
    std::string_view modifier;
    // The modifier must come off before the encoding, since cutting at the dot would lose it.
    if (const auto at = locale.find('@'); at != std::string_view::npos) {
        modifier = locale.substr(at + 1);
        locale = locale.substr(0, at);
    }
    locale = locale.substr(0, locale.find('.'));
    const auto underscore = locale.find('_');
    const std::string lang(locale.substr(0, underscore));
    // The test matters: npos + 1 wraps to 0, which would make the whole locale the country.
    const std::string country(underscore == std::string_view::npos ? std::string_view() : locale.substr(underscore + 1));

    std::vector<std::string> candidates;
    // Without a language there is nothing to match, and the plain key is used.
    if (!lang.empty()) {
        if (!country.empty() && !modifier.empty())
            candidates.push_back(lang + "_" + country + "@" + std::string(modifier));
        if (!country.empty())
            candidates.push_back(lang + "_" + country);
        if (!modifier.empty())
            candidates.push_back(lang + "@" + std::string(modifier));
        candidates.push_back(lang);
    }
    for (const std::string& candidate : candidates) {
        if (auto found = value(key + "[" + candidate + "]"))
            return found;
    }
    return value(key);
}

std::optional<std::string> DesktopEntry::localizedStringValue(const std::string& key, std::string_view locale) const
{
    const auto raw = localizedValue(key, locale);
    if (!raw)
        return std::nullopt;
    return unescapeString(*raw, m_lenient ? Escapes::keep : Escapes::strict);
}

// The match is exact and case-sensitive, so "True" gives nullopt, as a missing key does.
std::optional<bool> DesktopEntry::booleanValue(const std::string& key) const
{
    const auto raw = value(key);
    if (!raw)
        return std::nullopt;
    if (*raw == "true" || *raw == "1")
        return true;
    if (*raw == "false" || *raw == "0")
        return false;
    return std::nullopt;
}

// Resolves string escapes first, then splits in one pass with the state held in three flags. So \s
// in the file becomes a space that separates arguments unless quoted. An empty value gives an
// empty list, not nullopt, so callers must check before taking the first argument.
std::optional<std::vector<std::string>> DesktopEntry::splitExec(std::string_view raw)
{
    const auto value = unescapeString(raw, Escapes::exec);
    if (!value)
        return std::nullopt;
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false;
    bool quoted = false;
    bool dropped = false; // the current argument was a field code
    for (std::size_t i = 0; i < value->size(); ++i) {
        const char c = (*value)[i];
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\') {
                if (++i == value->size())
                    return std::nullopt;
                const char next = (*value)[i];
                // Inside quotes a backslash may precede only these four characters; any other
                // makes the value invalid.
                if (std::string_view("\"`$\\").find(next) == std::string_view::npos)
                    return std::nullopt;
                current += next;
            } else if (c == '%') {
                if (i + 1 < value->size() && (*value)[i + 1] == '%') {
                    current += '%';
                    ++i;
                } else {
                    // A single percent sign in quotes is plain text; field codes are recognised
                    // only outside quotes.
                    current += c;
                }
            } else {
                current += c;
            }
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\n') {
            // A field code drops the whole argument it stands in: app %U gives just app, and
            // --x=%f disappears completely.
            if (inArgument && !dropped)
                arguments.push_back(current);
            current.clear();
            inArgument = false;
            dropped = false;
            continue;
        }
        // Set before the quote is examined, so "" counts as an argument although it adds no
        // characters. Quotes do not end an argument either: a"b c"d gives ab cd.
        inArgument = true;
        if (c == '"') {
            quoted = true;
        } else if (c == '%') {
            if (++i == value->size())
                return std::nullopt;
            if ((*value)[i] == '%')
                current += '%';
            else
                dropped = true;
        } else if (c == '\\') {
            if (++i == value->size())
                return std::nullopt;
            current += (*value)[i];
        } else {
            current += c;
        }
    }
    if (quoted)
        return std::nullopt;
    if (inArgument && !dropped)
        arguments.push_back(current);
    return arguments;
}

// The inverse of splitExec for one argument. C$5% needs quotes because of the dollar sign and
// becomes "C\$5%%"; string escaping then doubles the backslash, giving "C\\$5%%" in the file.
// Reading it back undoes both levels.
std::string DesktopEntry::quoteExecArgument(std::string_view argument)
{
    std::string exec;
    // An empty argument must be quoted, or it would vanish between the separators.
    const bool needsQuotes = argument.empty() || std::any_of(argument.begin(), argument.end(), isReservedInExec);
    if (needsQuotes)
        exec += '"';
    for (char c : argument) {
        if (needsQuotes && (c == '"' || c == '`' || c == '$' || c == '\\'))
            exec += '\\';
        // Doubled with or without quotes, so that it is not read as a field code.
        if (c == '%')
            exec += '%';
        exec += c;
    }
    if (needsQuotes)
        exec += '"';
    // Must come last: it also has to double the backslashes added for the quoting.
    return escapeString(exec);
}

// Works at the string level only and leaves quotes and dollar signs alone.
std::string DesktopEntry::escapeString(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        // Reading trims the start of a value, so a leading space survives only as \s; inner spaces
        // can stay as they are.
        case ' ': out += i == 0 ? "\\s" : " "; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace platform
