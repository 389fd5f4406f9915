/*
 * Builds a lookup of installed applications from the .desktop files under the given folders. scan
 * reads the folders in order, sorts the applications it keeps by name and only then fills two maps
 * with their positions. find looks an application up by id, then by window class. isCurrent
 * compares the locale and the folders' modification times with those of the scan, which tells a
 * caller when to scan again.
 */
#include "posture/InstalledApplicationsIndex.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "platform/foundation/AtomicFile.h"
#include "platform/login/DesktopEntry.h"

namespace nulva {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view suffix = ".desktop";

// The entry files under folder with their ids, in a stable order.
std::vector<std::pair<std::string, fs::path>> entryFiles(const fs::path& folder)
{
    std::vector<std::pair<std::string, fs::path>> files;
    std::error_code error;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
    // An error, such as a missing folder, ends the walk and keeps the files found so far.
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const fs::path& path = it->path();
        const std::string name = path.filename().string();
        // A file named just ".desktop" would leave an empty id.
        if (name.size() <= suffix.size() || !name.ends_with(suffix))
            continue;
        std::error_code typeError;
        if (!it->is_regular_file(typeError))
            continue;
        // The path below the folder makes the id: tools/viewer.desktop becomes "tools-viewer".
        std::string id = path.lexically_relative(folder).string();
        id.resize(id.size() - suffix.size());
        std::replace(id.begin(), id.end(), '/', '-');
        files.emplace_back(std::move(id), path);
    }
    // Directory order is not fixed. Sorting settles which file comes first when two give one id,
    // as a-b.desktop and a/b.desktop do.
    std::sort(files.begin(), files.end());
    return files;
}

std::optional<fs::file_time_type> modifiedTime(const fs::path& folder)
{
    std::error_code error;
    // A missing folder has nullopt as its time, so its later appearance changes the stamps.
    if (!fs::is_directory(folder, error))
        return std::nullopt;
    const auto time = fs::last_write_time(folder, error);
    if (error)
        return std::nullopt;
    return time;
}

// Changes ASCII letters only; the bytes of other UTF-8 characters stay as they are.
std::string lowered(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

} // namespace

InstalledApplicationsIndex InstalledApplicationsIndex::scan(const std::vector<fs::path>& folders,
                                                            const std::string& locale)
{
    InstalledApplicationsIndex index;
    index.m_locale = locale;
    // Taken before any entry is read, so a folder that changes during the scan makes the index
    // outdated instead of going unnoticed.
    index.m_stamps = stampsOf(folders);
    std::set<std::string> seen;
    for (const fs::path& folder : folders) {
        for (const auto& [id, file] : entryFiles(folder)) {
            // The id is taken before the file is read, so a hidden or unreadable entry still
            // shadows one of the same id in a later folder.
            if (!seen.insert(id).second)
                continue; // shadowed by an earlier folder
            const platform::ReadResult read = platform::readRegularFile(file, platform::DesktopEntry::maxLenientBytes);
            const std::optional<platform::DesktopEntry> entry =
                read.ok ? platform::DesktopEntry::parseLenient(read.bytes) : std::nullopt;
            if (!entry) {
                ++index.m_skipped;
                continue;
            }
            // Entries left out by their own keys do not count as skipped, unlike unreadable or
            // nameless ones.
            if (entry->value("Type") != "Application" || entry->booleanValue("NoDisplay") == true ||
                entry->booleanValue("Hidden") == true)
                continue;
            const std::optional<std::string> name = entry->localizedStringValue("Name", locale);
            if (!name || name->empty()) {
                ++index.m_skipped;
                continue;
            }
            index.m_applications.push_back({id, *name, entry->localizedStringValue("Icon", locale).value_or(""),
                                            entry->stringValue("StartupWMClass").value_or("")});
        }
    }
    // Equal names, such as "Viewer" and "viewer", keep the order in which their folders and ids
    // were read.
    std::stable_sort(index.m_applications.begin(), index.m_applications.end(),
                     [](const InstalledApplication& a, const InstalledApplication& b) {
                         return lowered(a.name) < lowered(b.name);
                     });
    // Positions are final only after the sort. emplace keeps the first entry, so of several
    // applications with one window class the first by name is found.
    for (std::size_t i = 0; i < index.m_applications.size(); ++i) {
        const InstalledApplication& application = index.m_applications[i];
        index.m_byId.emplace(application.id, i);
        if (!application.startupWMClass.empty())
            index.m_byWindowClass.emplace(application.startupWMClass, i);
    }
    return index;
}

// The pointer leads into m_applications, so it must not outlive the index.
const InstalledApplication* InstalledApplicationsIndex::find(const std::string& id) const
{
    if (const auto found = m_byId.find(id); found != m_byId.end())
        return &m_applications[found->second];
    if (const auto found = m_byWindowClass.find(id); found != m_byWindowClass.end())
        return &m_applications[found->second];
    return nullptr;
}

std::vector<InstalledApplicationsIndex::Stamp> InstalledApplicationsIndex::stampsOf(const std::vector<fs::path>& folders)
{
    std::vector<Stamp> stamps;
    for (const fs::path& folder : folders) {
        stamps.push_back({folder, modifiedTime(folder)});
        // A file added to a subfolder changes that subfolder's time and not its parent's, so each
        // one gets its own stamp.
        std::vector<fs::path> subfolders;
        std::error_code error;
        fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
        for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            std::error_code typeError;
            if (it->is_directory(typeError) && !it->is_symlink(typeError))
                subfolders.push_back(it->path());
        }
        // Sorted so that two walks over an unchanged tree give equal lists.
        std::sort(subfolders.begin(), subfolders.end());
        for (const fs::path& subfolder : subfolders)
            stamps.push_back({subfolder, modifiedTime(subfolder)});
    }
    return stamps;
}

bool InstalledApplicationsIndex::isCurrent(const std::vector<fs::path>& folders, const std::string& locale) const
{
    // Another locale settles it without walking the folders. Their order counts too, since it
    // decides which entry shadows which.
    return locale == m_locale && stampsOf(folders) == m_stamps;
}

} // namespace nulva
