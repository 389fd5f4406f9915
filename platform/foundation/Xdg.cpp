/*
 * Works out per-user and shared directories from the environment, falling back to fixed places
 * under the home or temporary directory. absoluteEnv() filters the single-path variables, and the
 * list from dataFolders() feeds both applicationFolders() and the icon lookup. The environment is
 * read again on each call and no directory is created, so a returned path may not exist.
 */
#include "platform/foundation/Xdg.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <system_error>

namespace platform::xdg {

namespace {

// The XDG base-directory rules ignore empty and relative values.
std::filesystem::path absoluteEnv(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || !*value)
        return {};
    std::filesystem::path path(value);
    if (!path.is_absolute())
        return {};
    return path;
}

std::filesystem::path home()
{
    if (auto path = absoluteEnv("HOME"); !path.empty())
        return path;
    std::error_code error;
    return std::filesystem::temp_directory_path(error);
}

} // namespace

std::filesystem::path dataHome()
{
    if (auto path = absoluteEnv("XDG_DATA_HOME"); !path.empty())
        return path;
    return home() / ".local" / "share";
}

std::filesystem::path configHome()
{
    if (auto path = absoluteEnv("XDG_CONFIG_HOME"); !path.empty())
        return path;
    return home() / ".config";
}

std::filesystem::path runtimeDir()
{
    if (auto path = absoluteEnv("XDG_RUNTIME_DIR"); !path.empty())
        return path;
    std::error_code error;
    auto temp = std::filesystem::temp_directory_path(error);
    return error ? std::filesystem::path("/tmp") : temp;
}

std::filesystem::path applicationSupport()
{
    return dataHome();
}

std::vector<std::filesystem::path> dataFolders()
{
    // The user's own folder goes first, so a search that stops at the first match prefers it.
    std::vector<std::filesystem::path> folders{dataHome()};
    const char* value = std::getenv("XDG_DATA_DIRS");
    const std::string dirs = value && *value ? value : "/usr/local/share:/usr/share";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        // With no colon left, find() gives npos, clamped to the length, so start then passes the
        // end and the loop stops. In "/a::b" only "/a" is kept: the empty piece and "b" are not
        // absolute.
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::filesystem::path dir(dirs.substr(start, end - start));
        if (dir.is_absolute())
            folders.push_back(dir);
        start = end + 1;
    }
    return folders;
}

std::vector<std::filesystem::path> applicationFolders()
{
    std::vector<std::filesystem::path> folders = dataFolders();
    for (std::filesystem::path& folder : folders)
        folder /= "applications";
    return folders;
}

bool hicolorHasIcon(const std::string& name)
{
    if (name.empty() || name.find('/') != std::string::npos)
        return false;
    for (const std::filesystem::path& folder : dataFolders()) {
        // A folder that cannot be opened sets this and yields the end iterator, so the search
        // moves on to the next one.
        std::error_code error;
        for (std::filesystem::directory_iterator size(folder / "icons" / "hicolor", error), end;
             !error && size != end; size.increment(error)) {
            for (const char* suffix : {".png", ".svg"}) {
                // Separate from error, which the loop condition tests: a size without this icon
                // must not end the walk.
                std::error_code missing;
                if (std::filesystem::is_regular_file(size->path() / "apps" / (name + suffix), missing))
                    return true;
            }
        }
    }
    return false;
}

} // namespace platform::xdg
