#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/combine/Combine.h"
#include "platform/foundation/Lifetime.h"
#include "platform/foundation/Log.h"
#include "posture/InstalledApplicationsIndex.h"
#include "posture/InstalledApplicationsSource.h"

namespace platform {
class Executor;
}

namespace nulva {

// The installed applications as the settings window needs them: an index built on a worker,
// handed over on the main run loop, kept, and built again only when one of its folders
// changed or the interface language did. Lookups read the index in hand and never scan.
// Main thread, but for the scans. The quiet-time monitor reads the same index.
class InstalledApplications final : public InstalledApplicationsSource {
public:
    using Folders = std::function<std::vector<std::filesystem::path>()>;

    // folders null: the desktop's application folders (platform::xdg::applicationFolders),
    // asked at each refresh.
    explicit InstalledApplications(platform::Executor& worker, Folders folders = {});
    ~InstalledApplications() override;

    InstalledApplications(const InstalledApplications&) = delete;
    InstalledApplications& operator=(const InstalledApplications&) = delete;

    // Over the library's worker pool. Never destroyed.
    static InstalledApplications& shared();

    // The index in hand: empty until the first scan has been handed over.
    const platform::Published<std::shared_ptr<const InstalledApplicationsIndex>>& index() const override
    {
        return m_index;
    }

    // On the worker: keeps the index when its folders are unchanged and it is in locale, else
    // scans them again; a new index is published on the main run loop. A refresh asked while
    // one runs follows it.
    void refresh(const std::string& locale);
    // In the interface language, as the settings window shows the names.
    void refresh() override;
    bool isRefreshing() const { return m_running; }

private:
    void run(const std::string& locale);
    void finished(std::shared_ptr<const InstalledApplicationsIndex> index, bool scanned);

    platform::Executor& m_worker;
    Folders m_folders;
    platform::Published<std::shared_ptr<const InstalledApplicationsIndex>> m_index;
    bool m_running = false;
    std::optional<std::string> m_pending;
    platform::Logger m_log;
    platform::Lifetime m_lifetime;
};

} // namespace nulva
