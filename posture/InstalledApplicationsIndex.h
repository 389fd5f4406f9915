#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace nulva {

// One application the desktop's menus show.
struct InstalledApplication {
    // The desktop-file id without ".desktop" ("org.gnome.Nautilus"): what the quiet-apps list
    // stores.
    std::string id;
    // Name, localised for the index's locale.
    std::string name;
    // Icon: a theme icon name or an absolute file; empty when the entry has none.
    std::string icon;
    // StartupWMClass; empty when the entry has none.
    std::string startupWMClass;

    bool operator==(const InstalledApplication&) const = default;
};

// The installed applications found in a list of desktop-entry folders, read once and then
// only looked up. Immutable once scanned, so a worker may build it and hand it over.
class InstalledApplicationsIndex {
public:
    // A folder scanned (subfolders included) and its modification time then; none for a
    // folder that did not exist.
    struct Stamp {
        std::filesystem::path folder;
        std::optional<std::filesystem::file_time_type> modified;
        bool operator==(const Stamp&) const = default;
    };

    InstalledApplicationsIndex() = default;

    // Reads the desktop entries of folders for locale ("de", "pt_BR"). A desktop-file id is the
    // path under its folder with "/" made "-"; an earlier folder's entry shadows a later one of
    // the same id, shown or not. Shown: Type=Application, neither NoDisplay nor Hidden, with a
    // Name. Files that cannot be read as entries (not UTF-8, too large, malformed) are skipped
    // and counted; each is read without blocking and only while it is a regular file, so a
    // pipe or a device put in a folder stalls nothing. Never throws.
    static InstalledApplicationsIndex scan(const std::vector<std::filesystem::path>& folders, const std::string& locale);

    // The application of a stored id: by desktop-file id, else the first by StartupWMClass
    // (the window class the workspace reports for programs without an id of their own).
    const InstalledApplication* find(const std::string& id) const;
    // Every shown application, by name.
    const std::vector<InstalledApplication>& applications() const { return m_applications; }
    std::size_t skipped() const { return m_skipped; }
    const std::string& locale() const { return m_locale; }
    const std::vector<Stamp>& stamps() const { return m_stamps; }

    // The stamps of the same folders now.
    static std::vector<Stamp> stampsOf(const std::vector<std::filesystem::path>& folders);
    // False when a folder it scanned changed since (or the locale differs).
    bool isCurrent(const std::vector<std::filesystem::path>& folders, const std::string& locale) const;

private:
    std::vector<InstalledApplication> m_applications;
    std::map<std::string, std::size_t> m_byId;
    std::map<std::string, std::size_t> m_byWindowClass;
    std::size_t m_skipped = 0;
    std::string m_locale;
    std::vector<Stamp> m_stamps;
};

} // namespace nulva
