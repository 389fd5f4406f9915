#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/AtomicFile.h"

namespace platform {

// The folder that an application and its desktop widget share, named by their app-group
// identifier, and the one snapshot file in it: $XDG_DATA_HOME/<identifier>/ (by default
// ~/.local/share/<identifier>/). The application writes and removes the file; the widget only
// reads it and never makes the folder.
class WidgetContainer {
public:
    WidgetContainer() = delete;

    static constexpr const char* snapshotFileName = "widget-snapshot.json";
    // A snapshot is a few hundred bytes; anything far larger is not one.
    static constexpr std::size_t maxSnapshotBytes = 256 * 1024;

    // The container folder; none without a data folder (neither an absolute XDG_DATA_HOME nor
    // an absolute HOME) or for an identifier that is not a plain folder name.
    static std::optional<std::filesystem::path> folder(const std::string& groupIdentifier);
    static std::filesystem::path snapshotFile(const std::filesystem::path& container);

    // Reads a snapshot file without ever blocking or filling memory: a regular file (a link
    // to one counts) of at most maxSnapshotBytes; a FIFO, a device, a folder or a larger
    // file is refused with the reason.
    static ReadResult readSnapshot(const std::filesystem::path& file);
    // Replaces the container's snapshot atomically, making the folder when needed.
    static FileResult writeSnapshot(const std::filesystem::path& container, std::string_view bytes);
    // Deletes the container's snapshot; silent when there is none.
    static void removeSnapshot(const std::filesystem::path& container);
};

} // namespace platform
