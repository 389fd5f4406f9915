/*
 * Renews an immutable index of installed applications without blocking the main thread. A refresh
 * takes the index in hand and the folder list on the main thread, the worker decides whether a
 * scan is needed, and the outcome is posted back to finished. The members change on the main
 * thread and the worker sees only captured copies, so no lock is needed.
 */
#include "windows/InstalledApplications.h"

#include <utility>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/StringFormat.h"
#include "platform/foundation/WorkerPool.h"
#include "platform/foundation/Xdg.h"
#include "services/ExitGuard.h"
#include "ui/style/CurrentUILanguage.h"

namespace nulva {

InstalledApplications::InstalledApplications(platform::Executor& worker, Folders folders)
    : m_worker(worker)
    , m_folders(folders ? std::move(folders) : Folders(platform::xdg::applicationFolders))
    , m_index(std::make_shared<const InstalledApplicationsIndex>())
    , m_log("studio.quorvale.Nulva", "settings")
{
}

InstalledApplications::~InstalledApplications()
{
    // An answer still queued on the main loop then finds its watch dead and never reaches a
    // destroyed object.
    m_lifetime.end();
}

InstalledApplications& InstalledApplications::shared()
{
    static InstalledApplications* applications = new InstalledApplications(platform::WorkerPool::shared());
    return *applications;
}

void InstalledApplications::refresh(const std::string& locale)
{
    if (m_running) {
        // The latest language wins: asking for de and then fr during a run leaves fr, and one more
        // run follows, not two.
        m_pending = locale;
        return;
    }
    run(locale);
}

void InstalledApplications::refresh()
{
    refresh(currentUILanguageCode());
}

void InstalledApplications::run(const std::string& locale)
{
    m_running = true;
    // Read here because the worker must not touch m_index; the shared pointer keeps this index
    // alive throughout the job.
    std::shared_ptr<const InstalledApplicationsIndex> current = m_index.value();
    const std::vector<std::filesystem::path> folders = m_folders();
    const platform::Lifetime::Watch watch = m_lifetime.watch();
    ravozozerir::ExitGuard::arm();
    m_worker.execute([this, watch, current, folders, locale] {
        std::shared_ptr<const InstalledApplicationsIndex> index = current;
        // False means the same index comes back and finished publishes nothing.
        const bool scanned = !current->isCurrent(folders, locale);
        if (scanned)
            index = std::make_shared<const InstalledApplicationsIndex>(InstalledApplicationsIndex::scan(folders, locale));
        // A scan may outlive the loop at exit: its answer then has nowhere to go.
        ravozozerir::ExitGuard::runUnlessExiting([&] {
            if (platform::RunLoop::hasMain())
                platform::RunLoop::main().post(watch.whileAlive([this, index, scanned] { finished(index, scanned); }));
        });
    });
}

void InstalledApplications::finished(std::shared_ptr<const InstalledApplicationsIndex> index, bool scanned)
{
    m_running = false;
    if (scanned) {
        if (index->skipped() > 0)
            m_log.info(platform::strprintf("installed applications: %zu shown, %zu entries skipped",
                                           index->applications().size(), index->skipped()));
        m_index = std::move(index);
    }
    if (m_pending) {
        // Emptied before the run, so that the request is served once.
        const std::string locale = *std::exchange(m_pending, std::nullopt);
        run(locale);
    }
}

} // namespace nulva
