/*
 * Keeps the switches in force, first from the cache file and then from the backend. configure runs
 * configureOnActor on the executor and waits for it; that step loads the cache and queues fetch
 * behind itself. A payload that decodes replaces m_current and the snapshot together, and announce
 * posts didChange to the main loop. A failed read, request or decode leaves the earlier payload in
 * force.
 */
#include "services/RemoteConfig.h"

#include <future>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WorkerPool.h"
#include "platform/net/CurlTransport.h"
#include "services/ExitGuard.h"
#include "services/LibraryPaths.h"

namespace ravozozerir {

namespace {

void postToMainLoop(std::function<void()> step)
{
    ExitGuard::runUnlessExiting([&] {
        // Without a main loop the step is dropped, so in such a process no change is announced.
        if (platform::RunLoop::hasMain())
            platform::RunLoop::main().post(std::move(step));
    });
}

RemoteConfig::Dependencies remoteConfigDependencies()
{
    ExitGuard::arm();
    RemoteConfig::Dependencies dependencies;
    // Its steps in their order, one at a time; owned by the shared instance, never destroyed.
    dependencies.executor = std::make_shared<platform::SerialQueue>(platform::WorkerPool::shared());
    dependencies.session = platform::CurlTransport::shared();
    dependencies.files = &FileOps::system();
    dependencies.applicationSupport = [] { return LibraryPaths::applicationSupport(); };
    dependencies.postToMain = postToMainLoop;
    return dependencies;
}

} // namespace

RemoteConfig::RemoteConfig()
    : RemoteConfig(remoteConfigDependencies())
{
}

// The snapshot starts with the defaults, so readers get a payload even before configure has run.
RemoteConfig::RemoteConfig(Dependencies dependencies)
    : m_dependencies(std::move(dependencies))
    , m_snapshot(std::make_shared<const Payload>(Payload::defaults()))
{
    // Inline, the queued fetch runs inside configure too, which then returns only after the
    // request has ended.
    if (!m_dependencies.executor)
        m_dependencies.executor = std::make_shared<platform::InlineExecutor>();
    if (!m_dependencies.files)
        m_dependencies.files = &FileOps::system();
    if (!m_dependencies.applicationSupport)
        m_dependencies.applicationSupport = [] { return LibraryPaths::applicationSupport(); };
    if (!m_dependencies.postToMain)
        m_dependencies.postToMain = postToMainLoop;
}

RemoteConfig::~RemoteConfig()
{
    // Stops the actor before the state its steps touch goes away.
    m_dependencies.executor.reset();
}

RemoteConfig& RemoteConfig::shared()
{
    static RemoteConfig* instance = new RemoteConfig();
    return *instance;
}

std::filesystem::path RemoteConfig::cacheFile(const std::filesystem::path& root, std::string_view bundleId)
{
    return LibraryPaths::kitFolder(root, bundleId) / "config.json";
}

void RemoteConfig::configure(const AppConfig& config)
{
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> configured = done->get_future();
    m_dependencies.executor->execute([this, config, done] {
        configureOnActor(config);
        done->set_value();
    });
    try {
        configured.get();
    } catch (const std::future_error&) {
        // The executor dropped the step (shutting down): nothing was configured.
    }
}

std::shared_ptr<const RemoteConfig::Payload> RemoteConfig::snapshot() const
{
    return m_snapshot.load();
}

void RemoteConfig::configureOnActor(const AppConfig& config)
{
    m_endpoint = config.backendURL("/api/config/" + config.slug);
    m_http.emplace(m_dependencies.session ? m_dependencies.session : platform::CurlTransport::shared(),
                   config.userAgent());
    m_cacheURL = cacheFile(m_dependencies.applicationSupport(), config.bundleId);

    const platform::ReadResult cached = m_dependencies.files->read(*m_cacheURL, Payload::maxDocumentBytes);
    if (cached.ok) {
        if (auto payload = Payload::decode(cached.bytes)) {
            // Copied before the next line moves the payload away; fetch compares its result with
            // this copy.
            m_current = *payload;
            m_snapshot.store(std::make_shared<const Payload>(std::move(*payload)));
            announce(true);
        }
    }

    // Queued as a step of its own, so that on a serial queue configure is released before the
    // request begins.
    m_dependencies.executor->execute([this] { fetch(); });
}

void RemoteConfig::fetch()
{
    if (!m_endpoint || !m_http)
        return;

    platform::HttpRequest request;
    request.method = "GET";
    request.url = *m_endpoint;
    request.timeoutInterval = 60;
    // The tag is held in memory only and comes from an earlier 200, so the first request of a
    // process is unconditional even when a cache was read.
    if (m_etag)
        request.setHeader("If-None-Match", *m_etag);

    platform::HttpResponse response;
    try {
        // Blocks the actor until the answer, an error or the cancel flag; later steps wait behind
        // it.
        response = m_http->send(request, ExitGuard::cancelFlag());
    } catch (const HTTPError&) {
        return;
    }

    const bool fetchedBefore = m_hasFetched.load();

    // The payload in force is still current: nothing is decoded or written, and only the first
    // fetch announces.
    if (response.status == 304) {
        m_hasFetched.store(true);
        if (!fetchedBefore)
            announce(true);
        return;
    }
    if (response.status != 200)
        return;

    auto payload = Payload::decode(response.body);
    if (!payload)
        return;
    // Compared before m_current is overwritten, or it would always be equal.
    const bool unchanged = *payload == m_current;
    m_current = *payload;
    m_snapshot.store(std::make_shared<const Payload>(std::move(*payload)));
    m_etag = response.header("ETag");
    // The body is stored as received, and only after it decoded, so a broken answer does not
    // replace a usable cache.
    writeCache(response.body);
    m_hasFetched.store(true);
    // The first 200 is announced even if it equals the cache; a second with the same payload is
    // not, and one that differs is.
    announce(!(unchanged && fetchedBefore));
}

void RemoteConfig::writeCache(std::string_view bytes)
{
    if (!m_cacheURL)
        return;
    const auto folder = m_cacheURL->parent_path();
    m_dependencies.files->createDirectories(folder);
    m_dependencies.files->writeAtomically(*m_cacheURL, bytes, {});
}

// Unforced, it posts only when nothing was announced before; the flag is set in either case.
void RemoteConfig::announce(bool force)
{
    const bool announcedBefore = m_hasAnnounced.load();
    m_hasAnnounced.store(true);
    if (!force && announcedBefore)
        return;
    m_dependencies.postToMain([] { platform::NotificationCenter::defaultCenter().post(std::string(didChange)); });
}

} // namespace ravozozerir
