/*
 * Gathers the folders this program writes to and clears each of leftover temporary files, then
 * does the same in the shared autostart folder with a filter on the file name. The counts are
 * added up for one log notice and the return value.
 */
#include "app/UnfinishedWrites.h"

#include "app/AppLog.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/StringFormat.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Xdg.h"
#include "platform/login/AutostartEntry.h"
#include "platform/security/FileSecretStore.h"
#include "platform/widgetkit/WidgetContainer.h"
#include "posture/HistoryStore.h"
#include "services/LibraryPaths.h"
#include "widget/AppGroup.h"

namespace nulva::UnfinishedWrites {

std::vector<std::filesystem::path> ownFolders()
{
    std::vector<std::filesystem::path> folders = {HistoryStore::defaultFolder()};
    const std::filesystem::path& defaults = platform::UserDefaults::standard().file();
    // Without a defaults file there is no parent folder to name, and an empty path must not get
    // into the list.
    if (!defaults.empty())
        folders.push_back(defaults.parent_path());
    const std::string bundleId = platform::Bundle::main().infoString("CFBundleIdentifier").value_or("unknown.bundle");
    const std::filesystem::path kit = ravozozerir::LibraryPaths::kitFolder(bundleId);
    folders.push_back(kit);
    folders.push_back(kit / "crashes");
    folders.push_back(platform::FileSecretStore::defaultFolder());
    // Left out of the list when no container folder is given for the app group.
    if (const auto widgetContainer = platform::WidgetContainer::folder(appGroupIdentifier()))
        folders.push_back(*widgetContainer);
    return folders;
}

std::size_t removeAll()
{
    std::size_t removed = 0;
    for (const std::filesystem::path& folder : ownFolders())
        removed += platform::removeStaleTemporaries(folder).size();
    // Other programs write here too.
    const std::string entry = platform::AutostartEntry::Options{}.fileName;
    // The filter accepts only temporaries whose target is the file name that a default Options
    // carries, so those of other programs' entries stay.
    removed += platform::removeStaleTemporaries(platform::xdg::configHome() / "autostart",
                                                [&entry](std::string_view target) { return target == entry; })
                   .size();
    if (removed > 0)
        appLogger().notice(platform::strprintf("removed %zu temporary files of unfinished saves", removed));
    return removed;
}

} // namespace nulva::UnfinishedWrites
