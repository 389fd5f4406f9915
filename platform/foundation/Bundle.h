#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

// One argument of a localised format ("%lld", "%@", "%d", "%.1f", "%%").
using FormatArg = std::variant<std::int64_t, double, std::string>;

// Fills a localised format: %@ takes a string, %lld/%ld/%d/%i/%u take integers,
// %f/%.Nf/%g take doubles; positional forms "%1$@" are accepted. A missing or
// mismatched argument is rendered as empty text, never crashes.
std::string formatLocalized(const std::string& format, const std::vector<FormatArg>& args);

// The resource folder of a program: string tables, info dictionary, models, icons.
// Layout: <dir>/Info.json, <dir>/strings/<language>.json (flat key → text), other files by name.
class Bundle {
public:
    explicit Bundle(std::filesystem::path resourceDir);

    // The info dictionary and a string table are read up to this (each is a few tens of KB).
    static constexpr std::size_t maxTableBytes = 1024 * 1024;

    // The program's bundle, found next to the executable (build tree: <exe dir>/share/nulva
    // or <exe dir>/../share/nulva; installed: <prefix>/share/nulva), or $NULVA_RESOURCES.
    static Bundle& main();
    static Bundle* setMain(Bundle* bundle);
    static std::filesystem::path locateResourceDir(const std::string& name = "nulva");

    const std::filesystem::path& resourceDir() const { return m_dir; }
    std::optional<std::filesystem::path> resourcePath(const std::string& name) const;

    // The info dictionary (Info.json); null when absent or unreadable.
    const nlohmann::json& infoDictionary() const { return m_info; }
    // A string value of the info dictionary; nullopt when missing or of another type.
    std::optional<std::string> infoString(const std::string& key) const;

    // Languages that have a string table, sorted.
    std::vector<std::string> localizations() const;
    // The language the lookups use ("en" unless set).
    const std::string& language() const { return m_language; }
    // A change is posted as bundleLanguageChangedNotification (BundleLanguage.h).
    void setLanguage(const std::string& language);

    // Looks key up in the current language's table, then English; a missing key gives the key.
    std::string localizedString(const std::string& key) const;
    std::string localizedString(const std::string& key, const std::string& language) const;
    // localizedString(key) used as a format.
    std::string localizedFormat(const std::string& key, const std::vector<FormatArg>& args) const;

private:
    const std::map<std::string, std::string>* table(const std::string& language) const;

    std::filesystem::path m_dir;
    nlohmann::json m_info;
    std::string m_language = "en";
    mutable std::map<std::string, std::map<std::string, std::string>> m_tables;
};

} // namespace platform
