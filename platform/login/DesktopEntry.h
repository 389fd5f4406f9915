#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A desktop entry file (the freedesktop desktop-entry format, version 1.5): groups of keys with
// string values, read strictly enough that a damaged or foreign file is told apart from an
// entry.
class DesktopEntry {
public:
    using Group = std::map<std::string, std::string>;

    // Larger files are not desktop entries this program wrote or can trust.
    static constexpr std::size_t maxBytes = 64 * 1024;

    // nullopt for anything but a well-formed entry: not UTF-8, NUL bytes, over maxBytes, a
    // line that is neither comment, group header nor key=value, a key before the first
    // group, a repeated group or key, or a first group other than "Desktop Entry".
    static std::optional<DesktopEntry> parse(std::string_view text);

    // The raw value of key in the "Desktop Entry" group (escapes untouched).
    std::optional<std::string> value(const std::string& key) const;
    // The value with the string escapes (\s \n \t \r \\) resolved; nullopt for an unknown escape.
    std::optional<std::string> stringValue(const std::string& key) const;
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
    std::map<std::string, Group> m_groups;
};

} // namespace platform
