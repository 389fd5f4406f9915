#include "platform/widgetkit/WidgetContainer.h"

#include <cstdlib>
#include <system_error>

namespace platform {

namespace {

// The XDG base-directory rules ignore empty and relative values.
std::optional<std::filesystem::path> absoluteEnv(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || !*value)
        return std::nullopt;
    std::filesystem::path path(value);
    if (!path.is_absolute())
        return std::nullopt;
    return path;
}

} // namespace

std::optional<std::filesystem::path> WidgetContainer::folder(const std::string& groupIdentifier)
{
    if (groupIdentifier.empty() || groupIdentifier == "." || groupIdentifier == ".."
        || groupIdentifier.find('/') != std::string::npos || groupIdentifier.find('\0') != std::string::npos)
        return std::nullopt;
    // Unlike the other data of the program, never the temporary folder: a snapshot there
    // would be one that the widget of another user might read.
    if (auto data = absoluteEnv("XDG_DATA_HOME"))
        return *data / groupIdentifier;
    if (auto home = absoluteEnv("HOME"))
        return *home / ".local" / "share" / groupIdentifier;
    return std::nullopt;
}

std::filesystem::path WidgetContainer::snapshotFile(const std::filesystem::path& container)
{
    return container / snapshotFileName;
}

ReadResult WidgetContainer::readSnapshot(const std::filesystem::path& file)
{
    return readRegularFile(file, maxSnapshotBytes);
}

FileResult WidgetContainer::writeSnapshot(const std::filesystem::path& container, std::string_view bytes)
{
    return writeFileAtomically(snapshotFile(container), bytes);
}

void WidgetContainer::removeSnapshot(const std::filesystem::path& container)
{
    std::error_code ignored;
    std::filesystem::remove(snapshotFile(container), ignored);
}

} // namespace platform
