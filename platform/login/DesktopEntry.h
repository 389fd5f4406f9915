#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A desktop entry file (the freedesktop desktop-entry format, version 1.5): groups of keys with
// string values. The strict reading tells a damaged or foreign file apart from an entry (the
// autostart file this program writes); the lenient one reads what other programs installed.
class DesktopEntry {
public:
    using Group = std::map<std::string, std::string>;

    // Larger files are not desktop entries this program wrote or can trust.
    static constexpr std::size_t maxBytes = 64 * 1024;
    // The largest installed entry measured on a desktop was 29 KB: this is far beyond any.
    static constexpr std::size_t maxLenientBytes = 256 * 1024;

    // nullopt for anything but a well-formed entry: not UTF-8, NUL bytes, over maxBytes, a
    // line that is neither comment, group header nor key=value, a key before the first
    // group, a repeated group or key, or a first group other than "Desktop Entry".
    static std::optional<DesktopEntry> parse(std::string_view text);
    // As parse, but up to maxLenientBytes, and as installed files are found: a repeated key
    // or group adds to it (the last value wins), other groups may come first, and the string
    // values keep an unknown escape as it is written.
    static std::optional<DesktopEntry> parseLenient(std::string_view text);

    // The raw value of key in the "Desktop Entry" group (escapes untouched).
    std::optional<std::string> value(const std::string& key) const;
    // The value with the string escapes (\s \n \t \r \\) resolved; nullopt for an unknown escape
    // (kept as written in a lenient entry).
    std::optional<std::string> stringValue(const std::string& key) const;
    // The raw value of key for locale ("de_DE.UTF-8@euro", "ja"), in the desktop-entry match
    // order: key[lang_COUNTRY@MODIFIER], key[lang_COUNTRY], key[lang@MODIFIER], key[lang],
    // then key itself.
    std::optional<std::string> localizedValue(const std::string& key, std::string_view locale) const;
    // The same with the string escapes resolved, as stringValue does.
    std::optional<std::string> localizedStringValue(const std::string& key, std::string_view locale) const;
    // "true" or "1" is true, "false" or "0" false, anything else nullopt.
    std::optional<bool> booleanValue(const std::string& key) const;
    const std::map<std::string, Group>& groups() const { return m_groups; }

    // An Exec value split into its arguments, quoting and escapes resolved, "%%" made "%" and
    // other field codes dropped. nullopt for unbalanced quotes or a bad escape.
    static std::optional<std::vector<std::string>> splitExec(std::string_view value);
    // One argument as it must be written in an Exec value (quoted when it needs to be, and
    // escaped for the string level of the file).
    static std::string quoteExecArgument(std::string_view argument);
    // Text escaped for a string value.
    static std::string escapeString(std::string_view text);

private:
    static std::optional<DesktopEntry> read(std::string_view text, bool lenient);

    std::map<std::string, Group> m_groups;
    bool m_lenient = false;
};

} // namespace platform
